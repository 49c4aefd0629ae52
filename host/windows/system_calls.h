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

// One name a directory listing found.
struct FoundName {
    wchar_t Name[260] = {};
};

struct SystemCalls {
    FileHandle (*Open)(const wchar_t* name, unsigned long access, unsigned long share,
                       unsigned long disposition);
    int (*Read)(FileHandle handle, void* into, unsigned long count, unsigned long* got);
    int (*Write)(FileHandle handle, const void* from, unsigned long count, unsigned long* put);
    int (*Close)(FileHandle handle);
    int (*Truncate)(FileHandle handle);
    // The open file given the name to, over any file there; the handle
    // must have been opened with delete access.
    int (*Rename)(FileHandle handle, const wchar_t* to);
    // The open file marked to be removed when its last handle is let go.
    int (*Remove)(FileHandle handle);
    // Back to the file's first byte.
    int (*Rewind)(FileHandle handle);
    // An existing file opened for deletion alone, shared with no other
    // handle, and never through a link of Windows' own.
    FileHandle (*Claim)(const wchar_t* name);
    // The full name the system reached through the handle (through any
    // link), its length; 0 for a failure.
    unsigned long (*FinalName)(FileHandle handle, wchar_t* into, unsigned long capacity);
    // A directory listing of the names that match a pattern: the first,
    // nullptr when none or on a failure; each next one, 0 at the end.
    void* (*FindFirst)(const wchar_t* pattern, FoundName* into);
    int (*FindNext)(void* search, FoundName* into);
    int (*FindEnd)(void* search);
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
