// The system calls the Windows host makes on files, through one table that
// it always calls and that a test may replace to make any of them fail.
#pragma once

#include "host/host.h"

namespace host {

// What the system tells of an open disk file.
struct FileInfo {
    unsigned long Volume = 0;
    unsigned long long Index = 0;
    unsigned long Links = 0;
};

struct SystemCalls {
    FileHandle (*Open)(const wchar_t* name, unsigned long access, unsigned long share,
                       unsigned long disposition);
    int (*Read)(FileHandle handle, void* into, unsigned long count, unsigned long* got);
    int (*Write)(FileHandle handle, const void* from, unsigned long count, unsigned long* put);
    int (*Close)(FileHandle handle);
    int (*Truncate)(FileHandle handle);
    int (*Delete)(const wchar_t* name);
    int (*Move)(const wchar_t* from, const wchar_t* to);
    // GetFileType: 0 (unknown) with the last error set is a failure.
    unsigned long (*Type)(FileHandle handle);
    int (*Info)(FileHandle handle, FileInfo* into);
    // A name's own attributes (a link's, not its target's), or all bits set.
    unsigned long (*Attributes)(const wchar_t* name);
    int (*SetAttributes)(const wchar_t* name, unsigned long attributes);
    int (*Sync)(FileHandle handle);
    int (*Random)(void* into, unsigned long count);
};

[[nodiscard]] const SystemCalls& RealSystemCalls();
// Every later call goes through calls; RealSystemCalls() puts the real ones back.
void UseSystemCalls(const SystemCalls& calls);

} // namespace host
