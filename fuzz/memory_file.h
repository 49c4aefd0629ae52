// The fuzz targets' input as a file the log reader can read, and a file's
// bytes read back whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// Every byte of the file, or none when it is not there.
inline std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

} // namespace fuzzing
