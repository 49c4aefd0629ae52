#include "tests/support/fault_seam.h"

#include "host/windows/system_calls.h"

#include <windows.h>

#include <map>

namespace testing_support {
namespace {

Injection* Faults = nullptr;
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

host::FileHandle FaultyOpen(const wchar_t* name, unsigned long access, unsigned long share,
                            unsigned long disposition) {
    const bool report = ReportName == name;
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
    Faults->Trace.push_back({Kind::Truncate, true});
    if (Faults->Fails(Kind::Truncate)) {
        SetChosenError();
        return 0;
    }
    return Real().Truncate(handle);
}
int FaultyDelete(const wchar_t* name) {
    return Real().Delete(name); // the missing-log path is not part of these runs
}

int FaultyMove(const wchar_t* from, const wchar_t* to) {
    return Real().Move(from, to);
}

const host::SystemCalls Faulty = {FaultyOpen,     FaultyRead,   FaultyWrite, FaultyClose,
                                  FaultyTruncate, FaultyDelete, FaultyMove};

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int made = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(made > 0 ? static_cast<std::size_t>(made - 1) : 0);
    return wide;
}

} // namespace

void UseFaultyCalls(Injection& faults) {
    Faults = &faults;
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

} // namespace testing_support
