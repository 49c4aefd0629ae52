// The fuzz targets' input as a file the log reader can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzing {

// The bytes as an unnamed in-memory file, read from its start.
inline int MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int handle = ::memfd_create("fuzz", 0);
    if (handle < 0) std::abort();
    if (size != 0 && ::write(handle, data, size) != static_cast<ssize_t>(size)) std::abort();
    ::lseek(handle, 0, SEEK_SET);
    return handle;
}

} // namespace fuzzing
