// Preloaded into the program under test, it fixes the wall-clock time where
// libfaketime cannot: for another processor's programs, and for 32-bit ones,
// whose 64-bit time calls libfaketime does not see. It reads the variable
// the tests give libfaketime, FAKETIME="@YYYY-MM-DD hh:mm:ss", a local time
// as there; without it, and for every other clock, the C library answers.
//
// Both widths of each call are here, whatever the target: the program's own
// calls are the 64-bit ones on every target this project builds for, and a
// symbol no program asks for costs nothing. No C library time header is
// read, since each declares only the width it was built for.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The C library's layouts: the native ones are long on every Linux target.
struct NativeTimespec {
    long Seconds;
    long Nanoseconds;
};
struct NativeTimeval {
    long Seconds;
    long Microseconds;
};
// A 32-bit target's 64-bit layouts. The nanoseconds are written as 64 bits:
// that is the 32-bit field and its zero padding in either byte order.
struct Timespec64 {
    std::int64_t Seconds;
    std::int64_t Nanoseconds;
};
struct Timeval64 {
    std::int64_t Seconds;
    std::int64_t Microseconds;
};

constexpr int RealtimeClock = 0;       // CLOCK_REALTIME
constexpr int RealtimeCoarseClock = 5; // CLOCK_REALTIME_COARSE

bool Take(const char*& text, char expected) {
    if (*text != expected) return false;
    ++text;
    return true;
}

bool Number(const char*& text, int digits, std::int64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
    }
    return true;
}

// The C library's own call of that name, or none.
template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The C library's struct tm, the same on every Linux target.
struct CivilTime {
    int Second, Minute, Hour, Day, Month, Year, Weekday, YearDay, Dst;
    long ZoneOffset;
    const char* ZoneName;
};

// Seconds since 1970 of a local time, by the C library's rules for the zone,
// as libfaketime takes it: the 64-bit call where the target has both widths.
bool LocalSeconds(CivilTime time, std::int64_t& seconds) {
    if (const auto wide = Next<std::int64_t (*)(CivilTime*)>("__mktime64"))
        seconds = wide(&time);
    else if (const auto native = Next<long (*)(CivilTime*)>("mktime"))
        seconds = native(&time);
    else
        return false;
    return true;
}

// The faked seconds since 1970; false when the variable asks for none.
bool FakedSeconds(std::int64_t& seconds) {
    const char* text = std::getenv("FAKETIME");
    if (text == nullptr) return false;
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool read = Take(text, '@') && Number(text, 4, year) && Take(text, '-') &&
                      Number(text, 2, month) && Take(text, '-') && Number(text, 2, day) &&
                      Take(text, ' ') && Number(text, 2, hour) && Take(text, ':') &&
                      Number(text, 2, minute) && Take(text, ':') && Number(text, 2, second) &&
                      *text == '\0';
    if (!read || month < 1 || month > 12 || day < 1 || day > 31) return false;
    CivilTime time{};
    time.Second = static_cast<int>(second);
    time.Minute = static_cast<int>(minute);
    time.Hour = static_cast<int>(hour);
    time.Day = static_cast<int>(day);
    time.Month = static_cast<int>(month - 1);
    time.Year = static_cast<int>(year - 1900);
    time.Dst = -1; // the zone's rules say
    return LocalSeconds(time, seconds);
}

bool Realtime(int clock) {
    return clock == RealtimeClock || clock == RealtimeCoarseClock;
}

// A time that the native width cannot hold fails as the C library's does.
bool FitsNative(std::int64_t seconds) {
    if (seconds >= LONG_MIN && seconds <= LONG_MAX) return true;
    errno = EOVERFLOW;
    return false;
}

int NoSuchCall() {
    errno = ENOSYS;
    return -1;
}

} // namespace

extern "C" {

long FakeTime(long* into) __asm__("time");
std::int64_t FakeTime64(std::int64_t* into) __asm__("__time64");
int FakeClockGettime(int clock, NativeTimespec* into) __asm__("clock_gettime");
int FakeClockGettime64(int clock, Timespec64* into) __asm__("__clock_gettime64");
int FakeGettimeofday(NativeTimeval* into, void* zone) __asm__("gettimeofday");
int FakeGettimeofday64(Timeval64* into, void* zone) __asm__("__gettimeofday64");

long FakeTime(long* into) {
    std::int64_t seconds = 0;
    if (!FakedSeconds(seconds)) {
        const auto real = Next<long (*)(long*)>("time");
        return real != nullptr ? real(into) : NoSuchCall();
    }
    if (!FitsNative(seconds)) return -1;
    if (into != nullptr) *into = static_cast<long>(seconds);
    return static_cast<long>(seconds);
}

std::int64_t FakeTime64(std::int64_t* into) {
    std::int64_t seconds = 0;
    if (!FakedSeconds(seconds)) {
        const auto real = Next<std::int64_t (*)(std::int64_t*)>("__time64");
        return real != nullptr ? real(into) : NoSuchCall();
    }
    if (into != nullptr) *into = seconds;
    return seconds;
}

int FakeClockGettime(int clock, NativeTimespec* into) {
    std::int64_t seconds = 0;
    if (!Realtime(clock) || !FakedSeconds(seconds)) {
        const auto real = Next<int (*)(int, NativeTimespec*)>("clock_gettime");
        return real != nullptr ? real(clock, into) : NoSuchCall();
    }
    if (!FitsNative(seconds)) return -1;
    *into = {static_cast<long>(seconds), 0};
    return 0;
}

int FakeClockGettime64(int clock, Timespec64* into) {
    std::int64_t seconds = 0;
    if (!Realtime(clock) || !FakedSeconds(seconds)) {
        const auto real = Next<int (*)(int, Timespec64*)>("__clock_gettime64");
        return real != nullptr ? real(clock, into) : NoSuchCall();
    }
    *into = {seconds, 0};
    return 0;
}

int FakeGettimeofday(NativeTimeval* into, void* zone) {
    std::int64_t seconds = 0;
    if (!FakedSeconds(seconds)) {
        const auto real = Next<int (*)(NativeTimeval*, void*)>("gettimeofday");
        return real != nullptr ? real(into, zone) : NoSuchCall();
    }
    if (!FitsNative(seconds)) return -1;
    if (into != nullptr) *into = {static_cast<long>(seconds), 0};
    return 0;
}

int FakeGettimeofday64(Timeval64* into, void* zone) {
    std::int64_t seconds = 0;
    if (!FakedSeconds(seconds)) {
        const auto real = Next<int (*)(Timeval64*, void*)>("__gettimeofday64");
        return real != nullptr ? real(into, zone) : NoSuchCall();
    }
    if (into != nullptr) *into = {seconds, 0};
    return 0;
}

} // extern "C"
