// Gregorian calendar from 1 January 1900 to 31 December 2078, in day serials.
//
// Every date travels as a DaySerial: 0 is 1 January 1900, 65378 is
// 31 December 2078, and BadDate means "no date". Nothing here fails or
// reports: an impossible date is answered with BadDate, false, 0 or weekday 7.
// The widths are part of the contract: day, month, year and the shift amounts
// are signed 16-bit, serials unsigned 16-bit, and a shifted serial wraps
// modulo 65536.
#pragma once

#include "text/bounded_string.h"

#include <array>
#include <cstdint>
#include <string_view>

using DaySerial = std::uint16_t;
using Weekday = std::uint8_t; // 0 Sunday .. 6 Saturday, 7 none

inline constexpr DaySerial BadDate = 65535;
inline constexpr DaySerial LastSerial = 65378; // 31 December 2078
inline constexpr Weekday NoWeekday = 7;
inline constexpr std::int16_t CenturyThreshold = 1900;
inline constexpr char DateSlash = '/';

struct CalendarDate {
    std::int16_t Day = 0;
    std::int16_t Month = 0;
    std::int16_t Year = 0;
};

// Today as the system clock gives it, before any range check.
struct SystemDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};
using TodayReader = SystemDate (*)();

[[nodiscard]] std::int16_t ExpandYear(std::int16_t year);
[[nodiscard]] bool LeapYear(std::int16_t year);
[[nodiscard]] std::int16_t MonthLength(std::int16_t month, std::int16_t year);
[[nodiscard]] bool DateIsValid(std::int16_t day, std::int16_t month, std::int16_t year);
[[nodiscard]] DaySerial PackDate(std::int16_t day, std::int16_t month, std::int16_t year);
[[nodiscard]] CalendarDate UnpackDate(DaySerial serial);
[[nodiscard]] DaySerial ShiftDate(DaySerial serial, std::int16_t days, std::int16_t months,
                                  std::int16_t years);
[[nodiscard]] Weekday WeekdayOf(DaySerial serial);
[[nodiscard]] Weekday WeekdayOfDMY(std::int16_t day, std::int16_t month, std::int16_t year);
// Reads the clock once through readToday.
[[nodiscard]] DaySerial CurrentDate(TodayReader readToday);

// Date pictures: runs of m, d, y, n, w (either case) become the month, day,
// year, month name and weekday name; "/" becomes DateSlash; all else stays.
using Picture = BoundedString<40>;

extern const std::array<std::string_view, 12> MonthNames;
extern const std::array<std::string_view, 7> DayNames;

[[nodiscard]] Picture RenderDate(const Picture& picture, DaySerial serial);
[[nodiscard]] Picture RenderDMY(const Picture& picture, std::int16_t day, std::int16_t month,
                                std::int16_t year);
