// The system calls the POSIX host makes on files, the screen and the clock, through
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
#include <sys/uio.h>

namespace host {

struct SystemCalls {
    int (*Open)(const char* name, int flags, unsigned mode);
    long (*Read)(int handle, void* into, std::size_t count);
    long (*Write)(int handle, const void* from, std::size_t count);
    int (*Close)(int handle);
    int (*Truncate)(int handle, long length);
    int (*Delete)(const char* name);
    // openat and unlinkat, a name in the directory open as directory.
    int (*OpenAt)(int directory, const char* name, int flags, unsigned mode);
    int (*DeleteAt)(int directory, const char* name);
    // A name in directory given to the open file handle, which had none
    // (made with O_TMPFILE): linkat through /proc/self/fd, or, without
    // /proc, through the handle itself.
    int (*Link)(int handle, int directory, const char* name);
    // An exclusive lock on an open file (flock), waited for or not.
    int (*Lock)(int handle, bool wait);
    // The next entries of a directory open for reading, as getdents64 gives
    // them: the bytes given, 0 at the end, or below 0.
    long (*DirectoryEntries)(int directory, void* into, std::size_t size);
    int (*Rename)(const char* from, const char* to);
    std::time_t (*Time)(std::time_t* into);
    // fstat, and stat or lstat (follow false: a link itself).
    int (*Status)(int handle, struct stat* into);
    int (*NameStatus)(const char* name, struct stat* into, bool follow);
    // Whether the process, by its effective ids, may write the named file.
    int (*MayWrite)(const char* name);
    // The list of extended attribute names of a file (a link's own) or of
    // an open file, into size bytes: its length, or below 0.
    long (*AttributeList)(const char* name, char* into, std::size_t size);
    long (*HandleAttributeList)(int handle, char* into, std::size_t size);
    // The value of one extended attribute, the same ways.
    long (*AttributeValue)(const char* name, const char* attribute, void* into, std::size_t size);
    long (*HandleAttributeValue)(int handle, const char* attribute, void* into, std::size_t size);
    // One extended attribute of an open file given, or taken away.
    int (*GiveAttribute)(int handle, const char* attribute, const void* value, std::size_t size);
    int (*DropAttribute)(int handle, const char* attribute);
    int (*Own)(int handle, unsigned owner, unsigned group);
    int (*Permit)(int handle, unsigned mode);
    // fdatasync: the data and the size, all a read of the new file needs
    // once it is renamed; its times are not worth a second write.
    int (*Sync)(int handle);
    // count random bytes, or below 0.
    long (*Random)(void* into, std::size_t count);
    // A signal sent to the process itself (its handlers are set with
    // SignalAction, below).
    int (*Raise)(int signal);
    // The stopping signals (SIGTERM, SIGINT, SIGHUP) held back, or let through.
    int (*HoldStoppingSignals)(bool hold);
    // writev: a line of the screen or of an answer, its pieces in one write.
    long (*WriteParts)(int handle, const iovec* parts, int count);
    // lseek, mmap and munmap, for the log read where it is mapped, and
    // sigaction, for the handlers of a cut log and of the stopping signals.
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
