// The system calls the POSIX host makes on files and on the clock, through
// one table that it always calls and that a test may replace to make any of
// them fail.
#pragma once

#include <csignal>
#include <cstddef>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace host {

struct SystemCalls {
    int (*Open)(const char* name, int flags, unsigned mode);
    long (*Read)(int handle, void* into, std::size_t count);
    long (*Write)(int handle, const void* from, std::size_t count);
    int (*Close)(int handle);
    int (*Truncate)(int handle, long length);
    int (*Delete)(const char* name);
    int (*Rename)(const char* from, const char* to);
    std::time_t (*Time)(std::time_t* into);
    // fstat, and stat or lstat (follow false: a link itself).
    int (*Status)(int handle, struct stat* into);
    int (*NameStatus)(const char* name, struct stat* into, bool follow);
    // Whether the process, by its effective ids, may write the named file.
    int (*MayWrite)(const char* name);
    // The size of the list of extended attribute names, a link's own.
    long (*AttributeList)(const char* name);
    int (*Own)(int handle, unsigned owner, unsigned group);
    int (*Permit)(int handle, unsigned mode);
    // fdatasync: the data and the size, all a read of the new file needs
    // once it is renamed; its times are not worth a second write.
    int (*Sync)(int handle);
    // count random bytes, or below 0.
    long (*Random)(void* into, std::size_t count);
    // lseek, mmap, munmap and sigaction, for the log read where it is mapped.
    off_t (*Seek)(int handle, off_t offset, int whence);
    void* (*Map)(void* at, std::size_t length, int protection, int flags, int handle, off_t offset);
    int (*Unmap)(void* at, std::size_t length);
    int (*SignalAction)(int signal, const struct sigaction* action, struct sigaction* old);
    // madvise; a thread of the process on the given stack, and the wait
    // for its end; and a semaphore's post and wait, which hand it work.
    int (*Advise)(void* at, std::size_t length, int advice);
    int (*StartThread)(void* (*body)(void*), void* stack, std::size_t stackSize, pthread_t* thread);
    int (*Join)(pthread_t thread);
    int (*Post)(sem_t* semaphore);
    int (*Wait)(sem_t* semaphore);
};

// The table every call goes through.
extern SystemCalls Calls;

[[nodiscard]] const SystemCalls& RealSystemCalls();
// Every later call goes through calls; RealSystemCalls() puts the real ones back.
void UseSystemCalls(const SystemCalls& calls);

} // namespace host
