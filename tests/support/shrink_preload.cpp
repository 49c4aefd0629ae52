// Preloaded into the program under test, it cuts the log short while the
// program reads it, as a rotation that copies the log and then empties it
// would, at a moment a test chooses:
//
//   MOXTRU_SHRINK_FILE=PATH  the file to cut (the log, by the name it has)
//   MOXTRU_SHRINK_TO=BYTES   its size after the cut
//   MOXTRU_SHRINK_AT=mapped:N    right after the Nth window of a file is mapped
//   MOXTRU_SHRINK_AT=released:N  right after the Nth such window is let go
//   MOXTRU_REGROW_TO=BYTES   and then, as a writer appending again would,
//                            its size before the Nth look at its status
//                            after the cut (MOXTRU_REGROW_AT=N)
//
// Only the mappings of that file count (a preload beside this one may map
// files of its own). The mapping header is not read: the 32-bit one names
// the calls after their 64-bit forms, and both forms are here.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

int Mapped = 0;
int Released = 0;
int Looked = 0; // after the cut
bool IsCut = false;
// The windows of the file mapped and not yet let go.
void* Standing[16] = {};

// Cuts the file when the count has come to the chosen one of the chosen kind.
void CutAt(const char* kind, int count) {
    const char* at = std::getenv("MOXTRU_SHRINK_AT");
    const char* name = std::getenv("MOXTRU_SHRINK_FILE");
    const char* to = std::getenv("MOXTRU_SHRINK_TO");
    if (at == nullptr || name == nullptr || to == nullptr) return;
    const std::size_t length = std::strlen(kind);
    if (std::strncmp(at, kind, length) != 0 || at[length] != ':') return;
    if (std::atoi(at + length + 1) != count) return;
    if (truncate(name, std::atoll(to)) != 0) std::abort();
    IsCut = true;
}

// Whether handle is open on the file to cut, by the name it was opened by.
bool IsTheFile(int handle) {
    const char* name = std::getenv("MOXTRU_SHRINK_FILE");
    if (handle < 0 || name == nullptr) return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    const auto length = readlink(link, target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    return std::strcmp(target, name) == 0;
}

// A window of the file mapped: counted, and cut after when it is the one.
void* Counted(void* mapped, int handle) {
    if (!IsTheFile(handle)) return mapped;
    for (void*& slot : Standing) {
        if (slot != nullptr) continue;
        slot = mapped;
        break;
    }
    CutAt("mapped", ++Mapped);
    return mapped;
}

template <typename Call> Call Next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

// The file grown again, when this look at it is the chosen one.
void RegrowAt(int handle) {
    const char* at = std::getenv("MOXTRU_REGROW_AT");
    const char* to = std::getenv("MOXTRU_REGROW_TO");
    if (!IsCut || at == nullptr || to == nullptr || !IsTheFile(handle)) return;
    if (++Looked != std::atoi(at)) return;
    if (truncate(std::getenv("MOXTRU_SHRINK_FILE"), std::atoll(to)) != 0) std::abort();
}

} // namespace

extern "C" {

void* mmap(void* at, std::size_t length, int protection, int flags, int handle, long offset) {
    using Call = void* (*)(void*, std::size_t, int, int, int, long);
    static const Call real = Next<Call>("mmap");
    return Counted(real(at, length, protection, flags, handle, offset), handle);
}

void* mmap64(void* at, std::size_t length, int protection, int flags, int handle,
             long long offset) {
    using Call = void* (*)(void*, std::size_t, int, int, int, long long);
    static const Call real = Next<Call>("mmap64");
    return Counted(real(at, length, protection, flags, handle, offset), handle);
}

// The status header is not read either: only the call's pointer passes.
int fstat(int handle, void* into) {
    using Call = int (*)(int, void*);
    static const Call real = Next<Call>("fstat");
    RegrowAt(handle);
    return real(handle, into);
}

int fstat64(int handle, void* into) {
    using Call = int (*)(int, void*);
    static const Call real = Next<Call>("fstat64");
    RegrowAt(handle);
    return real(handle, into);
}

int munmap(void* at, std::size_t length) {
    using Call = int (*)(void*, std::size_t);
    static const Call real = Next<Call>("munmap");
    const int result = real(at, length);
    for (void*& slot : Standing) {
        if (at == nullptr || slot != at) continue;
        slot = nullptr;
        CutAt("released", ++Released);
    }
    return result;
}
}
