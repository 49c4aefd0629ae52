// The system calls the Windows host makes on files, through one table that
// it always calls and that a test may replace to make any of them fail.
#pragma once

#include "host/host.h"

namespace host {

struct SystemCalls {
    FileHandle (*Open)(const wchar_t* name, unsigned long access, unsigned long share,
                       unsigned long disposition);
    int (*Read)(FileHandle handle, void* into, unsigned long count, unsigned long* got);
    int (*Write)(FileHandle handle, const void* from, unsigned long count, unsigned long* put);
    int (*Close)(FileHandle handle);
    int (*Truncate)(FileHandle handle);
    int (*Delete)(const wchar_t* name);
    int (*Move)(const wchar_t* from, const wchar_t* to);
};

[[nodiscard]] const SystemCalls& RealSystemCalls();
// Every later call goes through calls; RealSystemCalls() puts the real ones back.
void UseSystemCalls(const SystemCalls& calls);

} // namespace host
