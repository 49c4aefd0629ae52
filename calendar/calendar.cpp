// Day serials count in years that begin on 1 March, so that the leap day
// falls at the end of a year and the month lengths March..January repeat
// in the pattern 31 30 31 30 31 (153 days every five months). January and
// February 1900 lie before the first such year and are counted directly.
#include "calendar/calendar.h"

namespace {
constexpr std::int16_t FirstYear = 1900;
constexpr std::int16_t LastYear = 2078;
constexpr DaySerial LastFebruary1900 = 58; // 28 February 1900
constexpr DaySerial LastJanuary1900 = 30;  // 31 January 1900

constexpr std::int16_t I16(int value) {
    return static_cast<std::int16_t>(value);
}
} // namespace

std::int16_t ExpandYear(std::int16_t year) {
    // A negative year read as unsigned is huge, so it is never two-digit.
    if (static_cast<std::uint16_t>(year) >= 100) return year;
    std::int16_t full = I16(year + 1900);
    if (full < CenturyThreshold) full = I16(full + 100);
    return full;
}

bool LeapYear(std::int16_t year) {
    if (year % 4 != 0) return false;
    if (year % 4000 == 0) return false;
    if (year % 100 != 0) return true;
    return year % 400 == 0;
}

std::int16_t MonthLength(std::int16_t month, std::int16_t year) {
    year = ExpandYear(year);
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return LeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

bool DateIsValid(std::int16_t day, std::int16_t month, std::int16_t year) {
    year = ExpandYear(year);
    return day >= 1 && year >= FirstYear && year <= LastYear && month >= 1 && month <= 12 &&
           day <= MonthLength(month, year);
}

DaySerial PackDate(std::int16_t day, std::int16_t month, std::int16_t year) {
    year = ExpandYear(year);
    if (!DateIsValid(day, month, year)) return BadDate;
    if (year == FirstYear && month == 1) return static_cast<DaySerial>(day - 1);
    if (year == FirstYear && month == 2) return static_cast<DaySerial>(day + 30);
    const std::int32_t shiftedMonth = month >= 3 ? month - 3 : month + 9;
    const std::int32_t shiftedYear = month >= 3 ? year - 1900 : year - 1901;
    // 1461 days in four years; (153 m' + 2) / 5 days before month m'.
    const std::int32_t serial = (1461 * shiftedYear) / 4 + (153 * shiftedMonth + 2) / 5 + day + 58;
    return static_cast<DaySerial>(serial);
}

CalendarDate UnpackDate(DaySerial serial) {
    if (serial == BadDate) return {};
    if (serial <= LastFebruary1900) {
        if (serial <= LastJanuary1900) return {I16(serial + 1), 1, FirstYear};
        return {I16(serial - 30), 2, FirstYear};
    }
    // The inverse of PackDate's two divisions, on non-negative numbers.
    const std::int32_t t = 4 * static_cast<std::int32_t>(serial - 58u) - 1;
    std::int32_t shiftedYear = t / 1461;
    const std::int32_t u = 5 * ((t % 1461) / 4) + 2;
    const std::int32_t shiftedMonth = u / 153;
    const auto day = I16((u % 153 + 5) / 5);
    std::int16_t month;
    if (shiftedMonth < 10) {
        month = I16(shiftedMonth + 3);
    } else {
        month = I16(shiftedMonth - 9);
        ++shiftedYear;
    }
    return {day, month, I16(1900 + shiftedYear)};
}

DaySerial ShiftDate(DaySerial serial, std::int16_t days, std::int16_t months, std::int16_t years) {
    CalendarDate date = UnpackDate(serial);
    // Month and year steps work on day 28, which every month has; the days
    // above it are added back afterwards and may run into the next month.
    std::int16_t excess = 0;
    if (date.Day >= 28) {
        excess = I16(date.Day - 28);
        date.Day = 28;
    }
    date.Year = I16(date.Year + years + months / 12);
    date.Month = I16(date.Month + months % 12);
    if (date.Month < 1) {
        date.Month = I16(date.Month + 12);
        date.Year = I16(date.Year - 1);
    } else if (date.Month > 12) {
        date.Month = I16(date.Month - 12);
        date.Year = I16(date.Year + 1);
    }
    const DaySerial shifted = PackDate(date.Day, date.Month, date.Year);
    if (shifted == BadDate) return BadDate;
    return static_cast<DaySerial>(shifted + days + excess); // wraps modulo 65536
}

Weekday WeekdayOf(DaySerial serial) {
    if (serial == BadDate) return NoWeekday;
    return static_cast<Weekday>((serial + 1u) % 7u); // 1 January 1900 was a Monday
}

Weekday WeekdayOfDMY(std::int16_t day, std::int16_t month, std::int16_t year) {
    return WeekdayOf(PackDate(day, month, year));
}

DaySerial CurrentDate(TodayReader readToday) {
    const SystemDate today = readToday();
    // Out of the 16-bit range a year would wrap into the calendar's range.
    if (today.Year < FirstYear || today.Year > LastYear) return BadDate;
    return PackDate(I16(today.Day), I16(today.Month), I16(today.Year));
}
