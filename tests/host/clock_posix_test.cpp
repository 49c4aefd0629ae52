// Today from the system clock, through the host's table of system calls.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

struct ClockCase {
    std::time_t Now;
    int Year, Month, Day;
};
ClockCase Current;

std::time_t Fixed(std::time_t* into) {
    if (into != nullptr) *into = Current.Now;
    return Current.Now;
}

TEST(LocalToday, ReadsTheClockPast2038AndGivesNoDateWhenItCannotBeRead) {
    host::SystemCalls calls = host::RealSystemCalls();
    calls.Time = Fixed;
    host::UseSystemCalls(calls);
    // Noon UTC: the same date in every time zone within twelve hours.
    for (const ClockCase& c : {ClockCase{1766404800, 2025, 12, 22},
                               ClockCase{static_cast<std::time_t>(2214216000LL), 2040, 3, 1},
                               ClockCase{static_cast<std::time_t>(3408177600LL), 2077, 12, 31},
                               ClockCase{-1, 0, 0, 0}}) {
        Current = c;
        const SystemDate today = host::LocalToday();
        EXPECT_EQ(today.Year, c.Year) << c.Now;
        EXPECT_EQ(today.Month, c.Month) << c.Now;
        EXPECT_EQ(today.Day, c.Day) << c.Now;
    }
    // A failed clock is no date, so the calendar has none either.
    Current = {-1, 0, 0, 0};
    EXPECT_EQ(CurrentDate(host::LocalToday), BadDate);
    host::UseSystemCalls(host::RealSystemCalls());
}

} // namespace
