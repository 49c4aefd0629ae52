// The system calls the POSIX host makes on files, through one table that it
// always calls and that a test may replace to make any of them fail.
#pragma once

#include <cstddef>

namespace host {

struct SystemCalls {
    int (*Open)(const char* name, int flags, unsigned mode);
    long (*Read)(int handle, void* into, std::size_t count);
    long (*Write)(int handle, const void* from, std::size_t count);
    int (*Close)(int handle);
    int (*Truncate)(int handle, long length);
    int (*Delete)(const char* name);
};

[[nodiscard]] const SystemCalls& RealSystemCalls();
// Every later call goes through calls; RealSystemCalls() puts the real ones back.
void UseSystemCalls(const SystemCalls& calls);

} // namespace host
