// Host services for the fuzz targets: no screen, a fixed or given today, and
// ends of the run that unwind back into the target.
#pragma once

#include "driver/driver.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzing {

struct RunEnded {
    int Status;
};

inline SystemDate Today{2026, 12, 22};

inline void Nothing() {}
inline void Ignore(std::initializer_list<std::string_view>) {}
inline void NoPause(std::uint32_t) {}
inline void Discard(std::string_view) {}
inline SystemDate ReadToday() {
    return Today;
}
inline CaseMapRoutine NoMap() {
    return nullptr;
}
inline void End(int status) {
    throw RunEnded{status};
}
inline void Fail(std::uint16_t number, std::uint32_t) {
    throw RunEnded{number};
}
inline const host::Services Quiet = {Nothing,   Nothing, Ignore, NoPause, Discard,
                                     ReadToday, NoMap,   End,    Fail};

// The bytes as an unnamed in-memory file, read from its start.
inline int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int handle = ::memfd_create("fuzz", 0);
    if (handle < 0) std::abort();
    if (size != 0 && ::write(handle, data, size) != static_cast<ssize_t>(size)) std::abort();
    ::lseek(handle, 0, SEEK_SET);
    return handle;
}

} // namespace fuzzing
