#include "tests/support/fault_seam.h"

#include "host/posix/system_calls.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <set>
#include <string_view>
#include <sys/mman.h>

namespace testing_support {
namespace {

Injection* Faults = nullptr;
std::map<int, bool> OnReport;
// Directories held open: letting one go cannot fail in any way that
// matters, so it is neither counted nor failed.
std::set<int> Directories;

// The errno that stands for the chosen number.
int ErrnoFor() {
    switch (Faults->Number) {
    case 5:
        return EACCES;
    case 101:
        return ENOSPC;
    default:
        return EIO;
    }
}

const host::SystemCalls& Real() {
    return host::RealSystemCalls();
}

// The report's own name, one beside it (".moxtru-" in its directory), or
// that directory itself.
bool IsReport(const char* name) {
    if (Faults->ReportName.empty()) return false;
    const std::string_view named(name);
    const std::string_view report(Faults->ReportName);
    const std::string_view directory = report.substr(0, report.rfind('/') + 1);
    return named.starts_with(report) || named == directory ||
           (named.starts_with(directory) && named.substr(directory.size()).starts_with(".moxtru-"));
}

// One call of kind: traced, and failed with the chosen error when its turn comes.
bool Failing(Kind kind, bool report) {
    Faults->Trace.push_back({kind, report});
    if (!Faults->Fails(kind)) return false;
    errno = ErrnoFor();
    return true;
}

int FaultyOpen(const char* name, int flags, unsigned mode) {
    const bool report = IsReport(name);
    Faults->Trace.push_back({Kind::Open, report});
    if (Faults->Fails(Kind::Open)) {
        errno = ErrnoFor();
        return -1;
    }
    const int handle = Real().Open(name, flags, mode);
    OnReport[handle] = report;
    if ((flags & O_DIRECTORY) != 0) Directories.insert(handle);
    return handle;
}
// A name in a directory held open: beside the report, where it is one of
// its names beside or a new file without a name.
int FaultyOpenAt(int directory, const char* name, int flags, unsigned mode) {
    const bool report =
        !Faults->ReportName.empty() &&
        (std::string_view(name).starts_with(".moxtru-") || (flags & O_TMPFILE) == O_TMPFILE);
    Faults->Trace.push_back({Kind::Open, report});
    if (Faults->Fails(Kind::Open)) {
        errno = ErrnoFor();
        return -1;
    }
    const int handle = Real().OpenAt(directory, name, flags, mode);
    OnReport[handle] = report;
    return handle;
}
long FaultyRead(int handle, void* into, std::size_t count) {
    Faults->Trace.push_back({Kind::Read, OnReport[handle]});
    if (Faults->Fails(Kind::Read)) {
        errno = ErrnoFor();
        return -1;
    }
    return Real().Read(handle, into, count);
}
long FaultyWrite(int handle, const void* from, std::size_t count) {
    Faults->Trace.push_back({Kind::Write, OnReport[handle], count});
    if (Faults->Fails(Kind::Write)) {
        if (Faults->Number == 101 && !Faults->WriteNothing)
            return Real().Write(handle, from, count / 2);
        errno = ErrnoFor();
        return -1;
    }
    return Real().Write(handle, from, count);
}
int FaultyClose(int handle) {
    if (Directories.erase(handle) != 0) return Real().Close(handle);
    Faults->Trace.push_back({Kind::Close, OnReport[handle]});
    const int result = Real().Close(handle); // the handle is gone either way
    if (Faults->Fails(Kind::Close)) {
        errno = ErrnoFor();
        return -1;
    }
    return result;
}
int FaultyTruncate(int handle, long length) {
    return Failing(Kind::Truncate, OnReport[handle]) ? -1 : Real().Truncate(handle, length);
}
// Removing what a failure leaves cannot itself be mended, so it never fails.
int FaultyDelete(const char* name) {
    return Real().Delete(name);
}
int FaultyDeleteAt(int directory, const char* name) {
    return Real().DeleteAt(directory, name);
}
// Locking the new file and looking for dead runs' leftovers never fail:
// neither changes what the run writes.
int FaultyLock(int handle, bool wait) {
    return Real().Lock(handle, wait);
}
long FaultyDirectoryEntries(int directory, void* into, std::size_t size) {
    return Real().DirectoryEntries(directory, into, size);
}
// Naming the finished report beside its name is a step of putting it in place.
int FaultyLink(int handle, int directory, const char* name) {
    return Failing(Kind::Rename, OnReport[handle]) ? -1 : Real().Link(handle, directory, name);
}
int FaultyRename(const char* from, const char* to) {
    return Failing(Kind::Rename, IsReport(to)) ? -1 : Real().Rename(from, to);
}
// Nor do the clock and the random bytes.
std::time_t FaultyTime(std::time_t* into) {
    return Real().Time(into);
}
long FaultyRandom(void* into, std::size_t count) {
    return Real().Random(into, count);
}
int FaultyStatus(int handle, struct stat* into) {
    return Failing(Kind::Status, OnReport[handle]) ? -1 : Real().Status(handle, into);
}
int FaultyNameStatus(const char* name, struct stat* into, bool follow) {
    return Failing(Kind::Status, IsReport(name)) ? -1 : Real().NameStatus(name, into, follow);
}
int FaultyMayWrite(const char* name) {
    return Failing(Kind::Status, IsReport(name)) ? -1 : Real().MayWrite(name);
}
long FaultyAttributeList(const char* name, char* into, std::size_t size) {
    return Failing(Kind::Status, IsReport(name)) ? -1 : Real().AttributeList(name, into, size);
}
long FaultyHandleAttributeList(int handle, char* into, std::size_t size) {
    return Failing(Kind::Status, OnReport[handle]) ? -1
                                                   : Real().HandleAttributeList(handle, into, size);
}
long FaultyAttributeValue(const char* name, const char* attribute, void* into, std::size_t size) {
    return Failing(Kind::Status, IsReport(name))
               ? -1
               : Real().AttributeValue(name, attribute, into, size);
}
long FaultyHandleAttributeValue(int handle, const char* attribute, void* into, std::size_t size) {
    return Failing(Kind::Status, OnReport[handle])
               ? -1
               : Real().HandleAttributeValue(handle, attribute, into, size);
}
int FaultyGiveAttribute(int handle, const char* attribute, const void* value, std::size_t size) {
    return Failing(Kind::Keep, OnReport[handle])
               ? -1
               : Real().GiveAttribute(handle, attribute, value, size);
}
int FaultyDropAttribute(int handle, const char* attribute) {
    return Failing(Kind::Keep, OnReport[handle]) ? -1 : Real().DropAttribute(handle, attribute);
}
int FaultyOwn(int handle, unsigned owner, unsigned group) {
    return Failing(Kind::Keep, OnReport[handle]) ? -1 : Real().Own(handle, owner, group);
}
int FaultyPermit(int handle, unsigned mode) {
    return Failing(Kind::Keep, OnReport[handle]) ? -1 : Real().Permit(handle, mode);
}
int FaultySync(int handle) {
    return Failing(Kind::Sync, OnReport[handle]) ? -1 : Real().Sync(handle);
}

// The screen and the answers are no file of the run's: never failed.
long ScreenWrite(int handle, const iovec* parts, int count) {
    return Real().WriteParts(handle, parts, count);
}

// Nor does a signal's handling, which no failure of a file's reaches.
int FaultyRaise(int signal) {
    return Real().Raise(signal);
}
int FaultyHoldStoppingSignals(bool hold) {
    return Real().HoldStoppingSignals(hold);
}

// The position asked before the log is mapped is a look at it; a window
// mapped is a read of it. Letting a window go, like removing, never fails,
// and neither does the signal's handler, which is no call on a file.
off_t FaultySeek(int handle, off_t offset, int whence) {
    return Failing(Kind::Status, OnReport[handle]) ? -1 : Real().Seek(handle, offset, whence);
}
void* FaultyMap(void* at, std::size_t length, int protection, int flags, int handle, off_t offset) {
    if (handle >= 0 && Failing(Kind::Read, OnReport[handle])) return MAP_FAILED;
    return Real().Map(at, length, protection, flags, handle, offset);
}
int FaultyUnmap(void* at, std::size_t length) {
    return Real().Unmap(at, length);
}
int FaultySignalAction(int signal, const struct sigaction* action, struct sigaction* old) {
    return Real().SignalAction(signal, action, old);
}
// Nor do the pages brought in ahead and the thread that brings them, which
// only make the reading faster.
int FaultyAdvise(void* at, std::size_t length, int advice) {
    return Real().Advise(at, length, advice);
}
int FaultyStartThread(void* (*body)(void*), void* stack, std::size_t stackSize, pthread_t* thread) {
    return Real().StartThread(body, stack, stackSize, thread);
}
int FaultyJoin(pthread_t thread) {
    return Real().Join(thread);
}
int FaultyPost(sem_t* semaphore) {
    return Real().Post(semaphore);
}
int FaultyWait(sem_t* semaphore) {
    return Real().Wait(semaphore);
}

const host::SystemCalls Faulty = {FaultyOpen,
                                  FaultyRead,
                                  FaultyWrite,
                                  FaultyClose,
                                  FaultyTruncate,
                                  FaultyDelete,
                                  FaultyOpenAt,
                                  FaultyDeleteAt,
                                  FaultyLink,
                                  FaultyLock,
                                  FaultyDirectoryEntries,
                                  FaultyRename,
                                  FaultyTime,
                                  FaultyStatus,
                                  FaultyNameStatus,
                                  FaultyMayWrite,
                                  FaultyAttributeList,
                                  FaultyHandleAttributeList,
                                  FaultyAttributeValue,
                                  FaultyHandleAttributeValue,
                                  FaultyGiveAttribute,
                                  FaultyDropAttribute,
                                  FaultyOwn,
                                  FaultyPermit,
                                  FaultySync,
                                  FaultyRandom,
                                  FaultyRaise,
                                  FaultyHoldStoppingSignals,
                                  ScreenWrite,
                                  FaultySeek,
                                  FaultyMap,
                                  FaultyUnmap,
                                  FaultySignalAction,
                                  FaultyAdvise,
                                  FaultyStartThread,
                                  FaultyJoin,
                                  FaultyPost,
                                  FaultyWait};

} // namespace

void UseFaultyCalls(Injection& faults) {
    Faults = &faults;
    OnReport.clear();
    Directories.clear();
    host::UseSystemCalls(Faulty);
}

void UseRealCalls() {
    host::UseSystemCalls(Real());
}

std::uint16_t NumberShown(bool creating, std::uint16_t chosen) {
    // No room while creating: a directory that cannot take the name refuses access.
    return chosen == 101 && creating ? 5 : chosen;
}

bool WaitedFor(Kind, std::uint16_t) {
    return false; // a rename is never refused for a file held open
}

const char* NullDevice() {
    return "/dev/null";
}

bool RefusalWritesInPlace(std::uint16_t chosen) {
    return chosen == 5; // a directory that takes no new name, an owner not to be given
}

bool NewFileTriedTwice() {
    return true; // a file without a name, then one with a name
}

} // namespace testing_support
