/*
 * Puts counting wrappers in the place of the host's Windows file calls. Most of them record the
 * operation in the trace, ask the injection whether it is to fail, and then either set the last
 * error and return that call's failure value or pass on to the real call. UseFaultyCalls must run
 * first, since the wrappers reach the injection through a shared pointer. Whether a handle belongs
 * to the report is settled by name when it is opened or claimed, and looked up by handle
 * afterwards.
 */
#include "tests/support/fault_seam.h"

#include "host/windows/system_calls.h"

#include <windows.h>

#include <map>
#include <string_view>

namespace testing_support {
namespace {

// Borrowed from the caller and not reset by UseRealCalls, so the injection must outlive the use of
// the faulty calls.
Injection* Faults = nullptr;
// Looking up a handle not opened here adds it as false, so it counts as the log's. Entries outlive
// the close; a handle value used again is overwritten at its next open.
std::map<host::FileHandle, bool> OnReport;
std::wstring ReportName;

// The system's error that stands for the chosen number.
void SetChosenError() {
    switch (Faults->Number) {
    case 5:
        ::SetLastError(ERROR_ACCESS_DENIED);
        break;
    case 101:
        ::SetLastError(ERROR_DISK_FULL);
        break;
    default:
        ::SetLastError(ERROR_GEN_FAILURE);
        break;
    }
}

const host::SystemCalls& Real() {
    return host::RealSystemCalls();
}

// The report's own name, or one beside it.
bool IsReport(const wchar_t* name) {
    // A prefix match: for "out.txt", the name "out.txt.new" counts too. The empty name is ruled
    // out first, as every name starts with it.
    return !ReportName.empty() && std::wstring_view(name).starts_with(ReportName);
}

// One call of kind: traced, and failed with the chosen error when its turn comes.
bool Failing(Kind kind, bool report) {
    // Traced before the count, so the trace holds the failing operation too, and with WritesOnly
    // also those that Fails leaves uncounted.
    Faults->Trace.push_back({kind, report});
    if (!Faults->Fails(kind)) return false;
    SetChosenError();
    return true;
}

host::FileHandle FaultyOpen(const wchar_t* name, unsigned long access, unsigned long share,
                            unsigned long disposition) {
    const bool report = IsReport(name);
    Faults->Trace.push_back({Kind::Open, report});
    if (Faults->Fails(Kind::Open)) {
        SetChosenError();
        return INVALID_HANDLE_VALUE;
    }
    const host::FileHandle handle = Real().Open(name, access, share, disposition);
    OnReport[handle] = report;
    return handle;
}
int FaultyRead(host::FileHandle handle, void* into, unsigned long count, unsigned long* got) {
    Faults->Trace.push_back({Kind::Read, OnReport[handle]});
    if (Faults->Fails(Kind::Read)) {
        SetChosenError();
        return 0;
    }
    return Real().Read(handle, into, count, got);
}
int FaultyWrite(host::FileHandle handle, const void* from, unsigned long count,
                unsigned long* put) {
    Faults->Trace.push_back({Kind::Write, OnReport[handle], count});
    if (Faults->Fails(Kind::Write)) {
        // A short write passes on half the count and returns the real call's result, so the
        // shortfall shows in put and not as an error: of 9 bytes, 4 are asked for.
        if (Faults->Number == 101 && !Faults->WriteNothing)
            return Real().Write(handle, from, count / 2, put);
        SetChosenError();
        return 0;
    }
    return Real().Write(handle, from, count, put);
}
int FaultyClose(host::FileHandle handle) {
    Faults->Trace.push_back({Kind::Close, OnReport[handle]});
    const int result = Real().Close(handle); // the handle is gone either way
    if (Faults->Fails(Kind::Close)) {
        SetChosenError();
        return 0;
    }
    return result;
}
int FaultyTruncate(host::FileHandle handle) {
    return Failing(Kind::Truncate, OnReport[handle]) ? 0 : Real().Truncate(handle);
}
int FaultyRename(host::FileHandle handle, const wchar_t* to) {
    return Failing(Kind::Rename, OnReport[handle]) ? 0 : Real().Rename(handle, to);
}
// Removing what a failure leaves cannot itself be mended, so it never fails.
int FaultyRemove(host::FileHandle handle) {
    return Real().Remove(handle);
}
int FaultyRewind(host::FileHandle handle) {
    // Going back to the start takes a turn as a Status operation.
    return Failing(Kind::Status, OnReport[handle]) ? 0 : Real().Rewind(handle);
}
host::FileHandle FaultyClaim(const wchar_t* name) {
    const bool report = IsReport(name);
    // Claiming a name counts as an open, so both share one Kind in the trace.
    if (Failing(Kind::Open, report)) return INVALID_HANDLE_VALUE;
    const host::FileHandle handle = Real().Claim(name);
    OnReport[handle] = report;
    return handle;
}
unsigned long FaultyFinalName(host::FileHandle handle, wchar_t* into, unsigned long capacity) {
    return Failing(Kind::Status, OnReport[handle]) ? 0 : Real().FinalName(handle, into, capacity);
}
void* FaultyFindFirst(const wchar_t* pattern, host::FoundName* into) {
    return Failing(Kind::Status, IsReport(pattern)) ? nullptr : Real().FindFirst(pattern, into);
}
int FaultyFindNext(void* search, host::FoundName* into) {
    // A search is not in OnReport, so each further step is put down to the report.
    return Failing(Kind::Status, true) ? 0 : Real().FindNext(search, into);
}
int FaultyFindEnd(void* search) {
    return Real().FindEnd(search);
}
unsigned long FaultyType(host::FileHandle handle) {
    // FILE_TYPE_UNKNOWN can also be a real answer; the last error that Failing sets tells the two
    // apart.
    return Failing(Kind::Status, OnReport[handle]) ? FILE_TYPE_UNKNOWN : Real().Type(handle);
}
int FaultyInfo(host::FileHandle handle, host::FileInfo* into) {
    return Failing(Kind::Status, OnReport[handle]) ? 0 : Real().Info(handle, into);
}
unsigned long FaultyAttributes(const wchar_t* name) {
    return Failing(Kind::Status, IsReport(name)) ? INVALID_FILE_ATTRIBUTES
                                                 : Real().Attributes(name);
}
int FaultySetAttributes(const wchar_t* name, unsigned long attributes) {
    return Failing(Kind::Keep, IsReport(name)) ? 0 : Real().SetAttributes(name, attributes);
}
int FaultySync(host::FileHandle handle) {
    return Failing(Kind::Sync, OnReport[handle]) ? 0 : Real().Sync(handle);
}
// Nor do the random bytes.
int FaultyRandom(void* into, unsigned long count) {
    return Real().Random(into, count);
}

const host::SystemCalls Faulty = {
    FaultyOpen,       FaultyRead,          FaultyWrite,   FaultyClose, FaultyTruncate,
    FaultyRename,     FaultyRemove,        FaultyRewind,  FaultyClaim, FaultyFinalName,
    FaultyFindFirst,  FaultyFindNext,      FaultyFindEnd, FaultyType,  FaultyInfo,
    FaultyAttributes, FaultySetAttributes, FaultySync,    FaultyRandom};

std::wstring Wide(const std::string& text) {
    // One place more than the bytes, for the terminator that a length of -1 makes the call convert
    // and count. UTF-8 never needs more wide units than it has bytes, so "abc" gets 4 places, 4
    // are made and 3 kept. A failed conversion gives an empty name, and then no name counts as the
    // report's.
    std::wstring wide(text.size() + 1, L'\0');
    const int made = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(made > 0 ? static_cast<std::size_t>(made - 1) : 0);
    return wide;
}

} // namespace

void UseFaultyCalls(Injection& faults) {
    Faults = &faults;
    // Handle values are reused by the system, so flags from an earlier run must not carry over.
    OnReport.clear();
    ReportName = Wide(faults.ReportName);
    host::UseSystemCalls(Faulty);
}

void UseRealCalls() {
    host::UseSystemCalls(Real());
}

std::uint16_t NumberShown(bool, std::uint16_t chosen) {
    return chosen; // a full disk is 101 whatever was being done
}

bool WaitedFor(Kind kind, std::uint16_t chosen) {
    // Windows refuses with access denied, number 5, to replace a file that is held open.
    return kind == Kind::Rename && chosen == 5;
}

const char* NullDevice() {
    return "NUL";
}

bool RefusalWritesInPlace(std::uint16_t chosen) {
    return chosen != 101; // no room for the new file ends the run, the old report whole
}

bool NewFileTriedTwice() {
    return false;
}

} // namespace testing_support
