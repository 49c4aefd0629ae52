#include "tests/support/fault_seam.h"

#include "host/posix/system_calls.h"

#include <cerrno>
#include <map>

namespace testing_support {
namespace {

Injection* Faults = nullptr;
std::map<int, bool> OnReport;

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

int FaultyOpen(const char* name, int flags, unsigned mode) {
    const bool report = Faults->ReportName == name;
    Faults->Trace.push_back({Kind::Open, report});
    if (Faults->Fails(Kind::Open)) {
        errno = ErrnoFor();
        return -1;
    }
    const int handle = Real().Open(name, flags, mode);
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
    Faults->Trace.push_back({Kind::Close, OnReport[handle]});
    const int result = Real().Close(handle); // the handle is gone either way
    if (Faults->Fails(Kind::Close)) {
        errno = ErrnoFor();
        return -1;
    }
    return result;
}
int FaultyTruncate(int handle, long length) {
    Faults->Trace.push_back({Kind::Truncate, true});
    if (Faults->Fails(Kind::Truncate)) {
        errno = ErrnoFor();
        return -1;
    }
    return Real().Truncate(handle, length);
}
int FaultyDelete(const char* name) {
    return Real().Delete(name); // the missing-log path is not part of these runs
}

const host::SystemCalls Faulty = {FaultyOpen,  FaultyRead,     FaultyWrite,
                                  FaultyClose, FaultyTruncate, FaultyDelete};

} // namespace

void UseFaultyCalls(Injection& faults) {
    Faults = &faults;
    OnReport.clear();
    host::UseSystemCalls(Faulty);
}

void UseRealCalls() {
    host::UseSystemCalls(Real());
}

std::uint16_t NumberShown(bool creating, std::uint16_t chosen) {
    // No room while creating: a directory that cannot take the name refuses access.
    return chosen == 101 && creating ? 5 : chosen;
}

} // namespace testing_support
