// Text files over DOS handles, through the int 21h file services, whose
// error codes are the error numbers themselves. Every service is called
// through one table, which a test may replace.
#include "host/dos/dos.h"
#include "host/dos/system_calls.h"
#include "host/internal.h"

namespace host {
namespace dos {
namespace {

Outcome Call(Registers& call) {
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.AX};
}

Outcome WithName(std::uint16_t ax, const char* name, std::uint16_t cx = 0) {
    Registers call;
    call.AX = ax;
    call.CX = cx;
    call.DX = Offset(name);
    return Call(call);
}

Outcome WithHandle(std::uint16_t ax, std::uint16_t handle, std::uint16_t cx = 0,
                   const void* buffer = nullptr) {
    Registers call;
    call.AX = ax;
    call.BX = handle;
    call.CX = cx;
    call.DX = Offset(buffer);
    return Call(call);
}

Outcome Attributes(const char* name) {
    Registers call;
    call.AX = 0x4300;
    call.DX = Offset(name);
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.CX};
}

Outcome DeviceInformation(std::uint16_t handle) {
    Registers call;
    call.AX = 0x4400;
    call.BX = handle;
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.DX};
}

// DOS writes the canonical name into the buffer it is given at DS:DI.
// cppcheck-suppress constParameterCallback
Outcome TrueName(const char* name, CanonicalName& into) {
    Registers call;
    call.AX = 0x6000;
    call.SI = Offset(name);
    call.DI = Offset(into);
    return Call(call);
}

std::uint16_t ExtendedError() {
    Registers call;
    call.AX = 0x5900;
    DosInterrupt21(call);
    return call.AX;
}

constexpr SystemCalls Real = {
    [](const char* name) { return WithName(0x3C00, name); },
    [](const char* name, std::uint8_t mode) {
        return WithName(static_cast<std::uint16_t>(0x3D00 | mode), name);
    },
    [](std::uint16_t handle) { return WithHandle(0x3E00, handle); },
    [](std::uint16_t handle, void* into, std::uint16_t count) {
        return WithHandle(0x3F00, handle, count, into);
    },
    [](std::uint16_t handle, const void* from, std::uint16_t count) {
        return WithHandle(0x4000, handle, count, from);
    },
    Attributes,
    DeviceInformation,
    TrueName,
    ExtendedError,
};
SystemCalls Calls = Real;

} // namespace
} // namespace dos

const SystemCalls& RealSystemCalls() {
    return dos::Real;
}

void UseSystemCalls(const SystemCalls& calls) {
    dos::Calls = calls;
}

namespace {

// DOS takes names of at most 79 characters; a longer one is cut.
constexpr std::size_t LongestName = 79;
char CutName[LongestName + 1];

const char* Cut(const char* name) {
    std::size_t length = 0;
    while (length < LongestName && name[length] != '\0') {
        CutName[length] = name[length];
        ++length;
    }
    CutName[length] = '\0';
    return CutName;
}

// A file's identity is its canonical name, kept as two 64-bit digests of
// it; a name DOS cannot make canonical leaves the file unidentified (0, 0).
void Identify(TextFile& file, const char* name) {
    dos::CanonicalName canonical = {};
    if (dos::Calls.TrueName(name, canonical).Error != 0) return;
    std::uint64_t first = 0xCBF29CE484222325u; // FNV-1a
    std::uint64_t second = 5381;               // Bernstein's, times 33
    for (const char ch : canonical) {
        if (ch == '\0') break;
        first = (first ^ static_cast<unsigned char>(ch)) * 0x100000001B3u;
        second = second * 33 + static_cast<unsigned char>(ch);
    }
    file.Device = first;
    file.Inode = second;
}

bool Identified(const TextFile& file) {
    return file.Device != 0 || file.Inode != 0;
}

bool SameFile(const TextFile& a, const TextFile& b) {
    return Identified(a) && Identified(b) && a.Device == b.Device && a.Inode == b.Inode;
}

bool IsDirectory(const char* name) {
    const dos::Outcome looked = dos::Calls.Attributes(name);
    return looked.Error == 0 && (looked.Value & dos::DirectoryAttribute) != 0;
}

std::uint16_t Adopt(TextFile& file, std::uint16_t handle, bool writing, const char* name) {
    file = TextFile{};
    file.Handle = handle;
    file.Writing = writing;
    const dos::Outcome device = dos::Calls.DeviceInformation(handle);
    file.IsDevice = device.Error == 0 && (device.Value & dos::CharacterDevice) != 0;
    Identify(file, name);
    return 0;
}

// Made anew with 3Ch, which empties whatever file stands under the name. A
// directory is looked for first: DOS refuses it with 5, but some give 2.
std::uint16_t Create(TextFile& file, const char* name, const TextFile& heldOpen) {
    if (IsDirectory(name)) return AccessDenied;
    TextFile made;
    Identify(made, name);
    // The very file held open is refused before a byte of it is lost.
    if (IsOpen(heldOpen) && SameFile(made, heldOpen)) return AccessDenied;
    const dos::Outcome created = dos::Calls.Create(name);
    if (created.Error != 0) return ErrorNumberFor(created.Error, FileAction::Create, name);
    return Adopt(file, created.Value, true, name);
}

} // namespace

// DOS's code is the number, but for three: closing a handle that is not
// open is 103; a device failure the critical-error handler failed (83, or
// the device's own code 19..31) is 150 plus the device's code.
std::uint16_t ErrorNumberFor(int error, FileAction action, const char*) {
    auto code = static_cast<std::uint16_t>(error);
    if (code == dos::InvalidHandle && action == FileAction::Close) return FileNotOpen;
    if (code == dos::FailedOnCriticalError) {
        const std::uint16_t extended = dos::Calls.ExtendedError();
        if (extended != 0) code = extended;
    }
    if (code >= dos::FirstDeviceError && code <= dos::LastDeviceError)
        return static_cast<std::uint16_t>(WriteProtected + (code - dos::FirstDeviceError));
    return code;
}

std::string_view FileText(std::string_view argument) {
    return argument;
}

std::uint16_t OpenForReading(TextFile& file, const char* name) {
    name = Cut(name);
    const dos::Outcome opened = dos::Calls.Open(name, dos::OpenReading);
    if (opened.Error != 0) return ErrorNumberFor(opened.Error, FileAction::Open, name);
    return Adopt(file, opened.Value, false, name);
}

std::uint16_t CreateText(TextFile& file, const char* name, const TextFile& heldOpen) {
    return Create(file, Cut(name), heldOpen);
}

std::uint16_t ReplaceText(TextFile& file, const char* name) {
    return Create(file, Cut(name), TextFile{});
}

std::uint16_t ReadBytes(TextFile& file, std::uint8_t* into, std::size_t capacity,
                        std::size_t& count) {
    count = 0;
    if (!IsOpen(file)) return FileNotOpen;
    const auto asked = static_cast<std::uint16_t>(capacity < 0xFFFF ? capacity : 0xFFFF);
    const dos::Outcome read = dos::Calls.Read(file.Handle, into, asked);
    if (read.Error != 0) return ErrorNumberFor(read.Error, FileAction::Read, "");
    count = read.Value;
    return 0;
}

long SendBytes(FileHandle handle, const char* from, std::size_t count) {
    const dos::Outcome written = dos::Calls.Write(handle, from, static_cast<std::uint16_t>(count));
    return written.Error != 0 ? -static_cast<long>(written.Error)
                              : static_cast<long>(written.Value);
}

std::uint16_t WriteFailure(long sent) {
    if (sent >= 0) return DiskFull;
    return ErrorNumberFor(static_cast<std::uint16_t>(-sent), FileAction::Write, "");
}

std::uint16_t ReleaseHandle(FileHandle handle) {
    const dos::Outcome closed = dos::Calls.Close(handle);
    return closed.Error != 0 ? ErrorNumberFor(closed.Error, FileAction::Close, "") : 0;
}

} // namespace host
