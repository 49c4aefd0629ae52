// A large log seen where the system maps it, a window at a time, so that
// the search scans the page cache itself instead of a copy of it.
//
// A log starts out read through the reader's buffer, as a small one is to
// its end with nothing more than its reads. Once a read fills the buffer
// and the log is a plain file, the rest of it is mapped from where the
// reads stopped: each window begins on the page that holds the kept bytes
// and brings a window's size of new ones. The window after the reader's is
// mapped too, and a thread brings its pages in meanwhile; the one before
// goes, so that what is mapped stays two windows.
//
// A file cut shorter while it is mapped (a rotation that copies the log and
// empties it) takes its pages away under the window, and touching one
// raises SIGBUS. The handler puts zero pages over the rest of the window
// and notes the shrink, so the scan that touched it goes on over bytes that
// are no line end; the reader then runs to the window's end, where the next
// window is asked for and the run ends with an error, never with a row made
// of those bytes. The size is also looked at before each window.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

enum class Way : std::uint8_t {
    Reading,  // through the buffer, until a read fills it
    MayMap,   // the last read filled the buffer
    ReadOnly, // through the buffer to the end: the file is not mapped
    Mapping,  // window after window
    Done,     // the last window was given
};

// Bytes of the log mapped from Offset on.
struct Span {
    std::uint8_t* Base = nullptr;
    std::size_t Length = 0;
    std::uint64_t Offset = 0;
};

struct LogWindow {
    Way Taken = Way::Reading;
    int Handle = -1;
    Span Current;         // the window the reader has
    Span Following;       // the next one, its pages being brought in
    bool NoAhead = false; // the search is over: no window is mapped ahead
    std::size_t WindowBytes = ProgramMapWindow;
};

// The one log being read; the handler reads the current window.
LogWindow Window;
volatile std::sig_atomic_t Shrunk = 0;

// Windows begin on a page; the size is asked when a log is first mapped.
std::uint64_t PageSize = 4096;

// ---- Pages brought in ahead --------------------------------------------------

// While the reader scans one window, a thread of its own brings the next
// one's pages in, so that the scan does not stop at each page to fault it
// in. It only asks for them: a cut file makes the asking fail, never raise
// a signal, and a window let go before its pages came makes it fail too.
// Its calls are the ones the table held when it started, as a test may
// change the table while it waits. The semaphore orders the window's
// place before the helper reads it; a place read half-way through a new
// one only asks for pages that are not there.
struct Ahead {
    bool Running = false;
    std::atomic<bool> Stopping{false};
    pthread_t Thread{};
    sem_t Work{};
    std::atomic<std::uint8_t*> Base{nullptr};
    std::atomic<std::size_t> Length{0};
    int (*Advise)(void*, std::size_t, int) = nullptr;
    int (*Wait)(sem_t*) = nullptr;
};
Ahead Helper;
// Its stack, as the run takes nothing from the heap.
alignas(4096) std::uint8_t HelperStack[256 * 1024];

void* BringPagesIn(void*) {
    for (;;) {
        if (Helper.Wait(&Helper.Work) != 0) {
            if (errno == EINTR) continue;
            return nullptr;
        }
        if (Helper.Stopping.load()) return nullptr;
        Helper.Advise(Helper.Base.load(std::memory_order_relaxed),
                      Helper.Length.load(std::memory_order_relaxed), MADV_POPULATE_READ);
    }
}

// The helper, started when a log is first mapped; without one each window
// is faulted in as it is scanned, as it would be anyway.
bool HelperRuns() {
    if (Helper.Running || Window.NoAhead) return Helper.Running;
    Helper.Advise = Calls.Advise;
    Helper.Wait = Calls.Wait;
    Helper.Stopping.store(false);
    Helper.Running =
        ::sem_init(&Helper.Work, 0, 0) == 0 &&
        Calls.StartThread(BringPagesIn, HelperStack, sizeof HelperStack, &Helper.Thread) == 0;
    // A helper that cannot start is not asked for again for this log.
    Window.NoAhead = !Helper.Running;
    return Helper.Running;
}

// SIGBUS on the window: its pages from the faulting one on become zeros,
// and the next window is refused. Any other SIGBUS is the system's own,
// and goes on to kill the process as it would have.
void OnBusError(int, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto base = reinterpret_cast<std::uintptr_t>(Window.Current.Base);
    const std::uintptr_t end = base + Window.Current.Length;
    if (Window.Current.Base != nullptr && at >= base && at < end) {
        // The window begins on a page, so its pages are counted from its base.
        const auto page = static_cast<std::uintptr_t>(PageSize);
        const std::uintptr_t skipped = (at - base) / page * page;
        void* zeros = Calls.Map(Window.Current.Base + skipped, Window.Current.Length - skipped,
                                PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            Shrunk = 1;
            return;
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    Calls.SignalAction(SIGBUS, &fallback, nullptr);
}

void LetGo(Span& span) {
    if (span.Base != nullptr) Calls.Unmap(span.Base, span.Length);
    span = {};
}

// A new file: whatever an earlier one left mapped goes.
void StartFile(int handle) {
    LetGo(Window.Current);
    LetGo(Window.Following);
    Window.Taken = Way::Reading;
    Window.NoAhead = false;
    Window.Handle = handle;
    Shrunk = 0;
}

// Whether the rest of the log is to be mapped, from the reads' position:
// a plain file whose size is more than was read, with the handler in place.
// Another kind of file is read on; a failing look is the read's failure.
std::uint16_t StartMapping(int handle, std::uint64_t& position, std::uint64_t& size) {
    struct stat status {};
    if (Calls.Status(handle, &status) != 0) return ErrorNumberFor(errno, FileAction::Read, "");
    if (!S_ISREG(status.st_mode)) return 0;
    const off_t at = Calls.Seek(handle, 0, SEEK_CUR);
    if (at < 0) return ErrorNumberFor(errno, FileAction::Read, "");
    if (status.st_size <= at) return 0;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (Calls.SignalAction(SIGBUS, &action, nullptr) != 0) return 0;
    if (const long page = ::sysconf(_SC_PAGESIZE); page > 0)
        PageSize = static_cast<std::uint64_t>(page);
    position = static_cast<std::uint64_t>(at);
    size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

bool MapSpan(Span& span, std::uint64_t offset, std::uint64_t reach, std::uint64_t size) {
    const auto length = static_cast<std::size_t>(size - offset < reach ? size - offset : reach);
    void* at = Calls.Map(nullptr, length, PROT_READ, MAP_SHARED, Window.Handle,
                         static_cast<off_t>(offset));
    if (at == MAP_FAILED) return false;
    span = {static_cast<std::uint8_t*>(at), length, offset};
    return true;
}

// The window after the current one, mapped now and handed to the helper:
// from the page before the current one's end, so that the few bytes a
// reader keeps from its end are in it too. False when it cannot be mapped.
bool MapAhead(std::uint64_t size) {
    const std::uint64_t end = Window.Current.Offset + Window.Current.Length;
    if (end >= size || Window.NoAhead || !HelperRuns()) return true;
    const std::uint64_t offset = end > PageSize ? (end - PageSize) / PageSize * PageSize : 0;
    if (!MapSpan(Window.Following, offset, end - offset + Window.WindowBytes, size)) return false;
    Helper.Base.store(Window.Following.Base, std::memory_order_relaxed);
    Helper.Length.store(Window.Following.Length, std::memory_order_relaxed);
    Calls.Post(&Helper.Work);
    return true;
}

// The next window, from the file's bytes at from on (the kept ones among
// them, which the window before held), in place of that one: the one
// mapped ahead where it holds them and more, else one mapped now; then
// the one after it, ahead. False when a window cannot be mapped.
bool MapFrom(std::uint64_t from, std::size_t keep, std::uint64_t size, HeldBytes& held) {
    LetGo(Window.Current);
    const Span& ahead = Window.Following;
    if (ahead.Base != nullptr && ahead.Offset <= from &&
        from + keep < ahead.Offset + ahead.Length) {
        Window.Current = ahead;
        Window.Following = {};
    } else {
        LetGo(Window.Following);
        const std::uint64_t offset = from / PageSize * PageSize;
        if (!MapSpan(Window.Current, offset, from - offset + keep + Window.WindowBytes, size))
            return false;
    }
    held = {Window.Current.Base, static_cast<std::size_t>(from - Window.Current.Offset),
            Window.Current.Length};
    return MapAhead(size);
}

// The window after the one held, or the kept bytes alone at the end.
std::uint16_t MapOn(std::size_t keep, HeldBytes& held) {
    if (Shrunk != 0) return GeneralFailure;
    const std::uint64_t given = Window.Current.Offset + held.End;
    struct stat status {};
    if (Calls.Status(Window.Handle, &status) != 0)
        return ErrorNumberFor(errno, FileAction::Read, "");
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size < given) return GeneralFailure;
    if (size == given) {
        Window.Taken = Way::Done;
        held.Start = held.End - keep;
        return 0;
    }
    if (MapFrom(given - keep, keep, size, held)) return 0;
    return ErrorNumberFor(errno, FileAction::Read, "");
}

} // namespace

std::uint16_t ReadOn(TextFile& file, std::span<std::uint8_t> buffer, std::size_t keep,
                     HeldBytes& held) {
    if (held.End == 0 || file.Handle != Window.Handle) StartFile(file.Handle);
    if (Window.Taken == Way::Done) {
        held.Start = held.End - keep;
        return 0;
    }
    if (Window.Taken == Way::Mapping) return MapOn(keep, held);
    if (Window.Taken == Way::MayMap) {
        std::uint64_t position = 0;
        std::uint64_t size = 0;
        if (const std::uint16_t error = StartMapping(file.Handle, position, size)) return error;
        // A file system that maps no file is read on, as any other kind of file.
        if (size != 0 && MapFrom(position - keep, keep, size, held)) {
            Window.Taken = Way::Mapping;
            return 0;
        }
        if (size != 0 && errno != ENODEV) return ErrorNumberFor(errno, FileAction::Read, "");
        Window.Taken = Way::ReadOnly;
    }
    const std::uint16_t error = ReadIntoHeld(file, buffer, keep, held);
    if (Window.Taken == Way::Reading && Window.WindowBytes != 0 && error == 0 &&
        held.End == buffer.size())
        Window.Taken = Way::MayMap;
    return error;
}

void StopReadingAhead() {
    Window.NoAhead = true;
    if (!Helper.Running) return;
    Helper.Stopping.store(true);
    Calls.Post(&Helper.Work);
    Calls.Join(Helper.Thread);
    Helper.Running = false;
}

void UseMapWindow(std::size_t bytes) {
    Window.WindowBytes = bytes;
}

bool MapsLogs() {
    return true;
}

} // namespace host
