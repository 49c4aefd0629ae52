/*
 * Checks a calendar that counts days from 1 January 1900, which is serial 0. Fixed dates come
 * first, then each serial up to LastSerial, 31 December 2078, is compared with std::chrono. The
 * later tests hold the edges: what packing refuses, how two-digit years are read, how a date is
 * shifted and how the clock's date is taken in. Serials past LastSerial are a special zone that
 * unpacks to dates in 2079 but cannot be packed.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Takes plain ints so that the tables need no casts. Values must fit in 16 bits, or they would
// wrap before PackDate sees them.
DaySerial Pack(int d, int m, int y) {
    return PackDate(static_cast<std::int16_t>(d), static_cast<std::int16_t>(m),
                    static_cast<std::int16_t>(y));
}

// A serial is the number of days since 1 January 1900, and weekdays run from 0 for Sunday. 29
// February 1904 is 4 * 365 + 31 + 28 = 1519, with no leap day in 1900, and (1519 + 1) % 7 = 1
// makes it a Monday.
TEST(DaySerials, Landmarks) {
    struct Case {
        int Day, Month, Year;
        DaySerial Serial;
        Weekday Day7;
    };
    for (const Case& c :
         {Case{1, 1, 1900, 0, 1}, Case{31, 1, 1900, 30, 3}, Case{1, 2, 1900, 31, 4},
          Case{28, 2, 1900, 58, 3}, Case{1, 3, 1900, 59, 4}, Case{1, 1, 1901, 365, 2},
          Case{29, 2, 1904, 1519, 1}, Case{1, 1, 1993, 33968, 5}, Case{22, 9, 1993, 34232, 3},
          Case{1, 1, 2000, 36524, 6}, Case{29, 2, 2000, 36583, 2}, Case{31, 12, 2078, 65378, 6}}) {
        EXPECT_EQ(Pack(c.Day, c.Month, c.Year), c.Serial)
            << c.Day << "." << c.Month << "." << c.Year;
        EXPECT_EQ(WeekdayOf(c.Serial), c.Day7) << c.Serial;
        const CalendarDate back = UnpackDate(c.Serial);
        EXPECT_EQ(back.Day, c.Day);
        EXPECT_EQ(back.Month, c.Month);
        EXPECT_EQ(back.Year, c.Year);
    }
}

// c_encoding() also counts from Sunday as 0, so weekdays compare directly. ASSERT stops at the
// first wrong serial; a broken leap rule would otherwise report tens of thousands of them.
TEST(DaySerials, EverySerialAgreesWithTheGregorianCalendar) {
    const sys_days first = sys_days(year(1900) / 1 / 1);
    for (unsigned s = 0; s <= LastSerial; ++s) {
        const auto serial = static_cast<DaySerial>(s);
        const sys_days expected = first + std::chrono::days(s);
        const year_month_day ymd(expected);
        const CalendarDate date = UnpackDate(serial);
        ASSERT_EQ(date.Year, int(ymd.year())) << s;
        ASSERT_EQ(date.Month, unsigned(ymd.month())) << s;
        ASSERT_EQ(date.Day, unsigned(ymd.day())) << s;
        ASSERT_EQ(WeekdayOf(serial), std::chrono::weekday(expected).c_encoding()) << s;
        ASSERT_EQ(PackDate(date.Day, date.Month, date.Year), serial) << s;
    }
}

// Serial 65379 is 1 January 2079, so LastSerial + 1 is taken off to get the offset into that year.
// Unpacking works here, but packing the same date must give BadDate: the two are not inverse past
// LastSerial.
TEST(DaySerials, SerialsPast2078StillDecodeInto2079) {
    const sys_days first = sys_days(year(2079) / 1 / 1);
    for (unsigned s = LastSerial + 1; s < BadDate; ++s) {
        const year_month_day ymd(first + std::chrono::days(s - LastSerial - 1));
        const CalendarDate date = UnpackDate(static_cast<DaySerial>(s));
        ASSERT_EQ(date.Year, int(ymd.year())) << s;
        ASSERT_EQ(date.Month, unsigned(ymd.month())) << s;
        ASSERT_EQ(date.Day, unsigned(ymd.day())) << s;
        ASSERT_EQ(PackDate(date.Day, date.Month, date.Year), BadDate) << s;
    }
    // 65534 - 65379 = 155 days after 1 January, and 1 June is day 151, which gives 5 June.
    const CalendarDate last = UnpackDate(65534);
    EXPECT_EQ(last.Day, 5);
    EXPECT_EQ(last.Month, 6);
    EXPECT_EQ(last.Year, 2079);
    const CalendarDate none = UnpackDate(BadDate);
    EXPECT_EQ(none.Day + none.Month + none.Year, 0);
}

TEST(DaySerials, PackDateEdges) {
    struct Case {
        int Day, Month, Year;
        DaySerial Serial;
    };
    // Years 0 to 99 have 1900 added before the date is checked. So 29 February of year 0 fails as
    // 1900 has no leap day, while year 4 becomes 1904 and gives 1519. Year 100 is not expanded and
    // lies before the range.
    for (const Case& c :
         {Case{29, 2, 1900, BadDate}, Case{29, 2, 2000, 36583}, Case{1, 1, 2079, BadDate},
          Case{31, 12, 1899, BadDate}, Case{31, 4, 1990, BadDate}, Case{0, 1, 1990, BadDate},
          Case{1, 13, 1990, BadDate}, Case{1, 0, 1990, BadDate}, Case{-1, 1, 1990, BadDate},
          // two-digit years are 1900..1999
          Case{22, 9, 93, 34232}, Case{1, 1, 0, 0}, Case{29, 2, 0, BadDate}, Case{29, 2, 4, 1519},
          Case{1, 1, -5, BadDate}, Case{1, 1, 99, Pack(1, 1, 1999)}, Case{1, 1, 100, BadDate}})
        EXPECT_EQ(Pack(c.Day, c.Month, c.Year), c.Serial)
            << c.Day << "." << c.Month << "." << c.Year;
    // A day the month lacks has no weekday; it is not carried over into March.
    EXPECT_EQ(WeekdayOfDMY(31, 2, 1993), NoWeekday);
    EXPECT_EQ(WeekdayOfDMY(22, 9, 93), 3);
    EXPECT_EQ(WeekdayOf(BadDate), NoWeekday);
    // WeekdayOf does not stop at LastSerial: 65380 is 7 * 9340, so the answer is 0, the Sunday
    // after Saturday 31 December 2078.
    EXPECT_EQ(WeekdayOf(65379), (65379 + 1) % 7);
}

TEST(DaySerials, LeapYearsAndMonthLengths) {
    struct Leap {
        int Year;
        bool Leap;
    };
    // The years 4000 and 8000 are not leap years here, though the Gregorian 400-year rule would
    // make them so. The serial range never reaches them, so the comparison with std::chrono cannot
    // show this.
    for (const Leap& c : {Leap{1900, false}, Leap{2000, true}, Leap{1600, true}, Leap{4000, false},
                          Leap{8000, false}, Leap{0, false}, Leap{4, true}, Leap{96, true},
                          Leap{2100, false}, Leap{1993, false}, Leap{-4, true}})
        EXPECT_EQ(LeapYear(static_cast<std::int16_t>(c.Year)), c.Leap) << c.Year;
    struct Length {
        int Month, Year, Days;
    };
    // A month outside 1 to 12 has length 0, so no day number can fit in it.
    for (const Length& c : {Length{2, 0, 28}, Length{2, 96, 29}, Length{2, 2000, 29},
                            Length{2, 1900, 28}, Length{0, 1990, 0}, Length{13, 1990, 0},
                            Length{1, 1990, 31}, Length{4, 1990, 30}, Length{12, 1990, 31}})
        EXPECT_EQ(
            MonthLength(static_cast<std::int16_t>(c.Month), static_cast<std::int16_t>(c.Year)),
            c.Days)
            << c.Month << "/" << c.Year;
    EXPECT_FALSE(DateIsValid(1, 1, 1899));
    EXPECT_TRUE(DateIsValid(31, 12, 78 + 2000));
    // Only a two-digit year is changed; a negative or a full one comes back as it was.
    EXPECT_EQ(ExpandYear(93), 1993);
    EXPECT_EQ(ExpandYear(-5), -5);
    EXPECT_EQ(ExpandYear(1993), 1993);
}

// Months and years are applied first, a day past the end of the new month runs on into the next,
// and the days are added last. The range is checked after the first step, not after the days.
TEST(ShiftDate, MonthsYearsAndDaysAsTheRulesGiveThem) {
    struct Case {
        DaySerial From;
        int Days, Months, Years;
        DaySerial To;
    };
    // 31 January 1993 plus a month is 31 February; with 28 days in that month it runs 3 days over,
    // to 3 March. From 1 January 2078, a year on is out of range, and 400 days back cannot rescue
    // it. Serial 65379 is refused as a start although 65378 plus a day may produce it.
    for (const Case& c : {
             Case{Pack(31, 1, 1993), 0, 1, 0, Pack(3, 3, 1993)},
             Case{Pack(30, 1, 1993), 0, 1, 0, Pack(2, 3, 1993)},
             Case{Pack(31, 3, 1993), 0, -1, 0, Pack(3, 3, 1993)},
             Case{Pack(29, 2, 2000), 0, 0, 1, Pack(1, 3, 2001)},
             Case{Pack(31, 1, 1993), 0, 2, 0, Pack(31, 3, 1993)},
             Case{Pack(15, 3, 1993), 0, -14, 0, Pack(15, 1, 1992)},
             Case{Pack(15, 1, 1993), 0, -1, 0, Pack(15, 12, 1992)},
             Case{Pack(15, 11, 1993), 0, 3, 0, Pack(15, 2, 1994)},
             Case{Pack(15, 6, 1993), 0, 25, 0, Pack(15, 7, 1995)},
             Case{Pack(15, 6, 1993), 0, -25, 0, Pack(15, 5, 1991)},
             Case{Pack(31, 12, 1999), 0, 2, 0, Pack(2, 3, 2000)},
             Case{Pack(22, 9, 1993), -30, 0, 0, Pack(23, 8, 1993)},
             // out of range after the month and year step, whatever the days
             Case{Pack(1, 1, 2078), 0, 0, 1, BadDate},
             Case{Pack(1, 1, 2078), -400, 0, 1, BadDate},
             Case{Pack(1, 1, 1900), 400, -1, 0, BadDate},
             Case{Pack(1, 6, 1993), 0, 32767, 0, BadDate},
             Case{Pack(1, 6, 1993), 0, 0, -32768, BadDate},
             Case{BadDate, 1, 0, 0, BadDate},
             Case{65379, -1, 0, 0, BadDate},
             Case{65534, -200, 0, 0, BadDate},
             // days are added without a range check
             Case{65378, 1, 0, 0, 65379},
             Case{0, -1, 0, 0, 65535},
             Case{0, -2, 0, 0, 65534},
             Case{100, 32767, 0, 0, 32867},
             Case{40000, -32768, 0, 0, 7232},
             // a year shifted into 0..99 reads as a two-digit year
             Case{34232, 0, 0, -1900, 34232},
         })
        EXPECT_EQ(ShiftDate(c.From, static_cast<std::int16_t>(c.Days),
                            static_cast<std::int16_t>(c.Months),
                            static_cast<std::int16_t>(c.Years)),
                  c.To)
            << c.From << " " << c.Days << "d " << c.Months << "m " << c.Years << "y";
}

TEST(ShiftDate, ByDaysAloneIsPlainAdditionModulo65536) {
    // Steps of 97 end exactly on LastSerial, as 674 * 97 = 65378. A negative count turned unsigned
    // wraps, and the cast to DaySerial brings it back: 0 with -1 gives 65535.
    for (unsigned s = 0; s <= LastSerial; s += 97)
        for (int days : {-32768, -1, 0, 1, 27, 31, 32767})
            ASSERT_EQ(ShiftDate(static_cast<DaySerial>(s), static_cast<std::int16_t>(days), 0, 0),
                      static_cast<DaySerial>(s + static_cast<unsigned>(days)))
                << s << " " << days;
}

// ReadFixed takes no arguments, so the date it hands over must be stored here before each call of
// CurrentDate.
SystemDate FixedToday;
SystemDate ReadFixed() {
    return FixedToday;
}

TEST(CurrentDate, ReadsTheClockThroughTheHost) {
    FixedToday = {1993, 9, 22};
    EXPECT_EQ(CurrentDate(ReadFixed), 34232);
    FixedToday = {2078, 12, 31};
    EXPECT_EQ(CurrentDate(ReadFixed), LastSerial);
    FixedToday = {2079, 1, 1};
    EXPECT_EQ(CurrentDate(ReadFixed), BadDate);
    // A clock year that would wrap in 16 bits, or read as two digits, is no date.
    for (int wild : {67436, 93, 1899, -64636}) {
        // 67436 cut to 16 bits is 1900, which would pass as serial 0, and 93 would be expanded to
        // 1993. The year must therefore be checked at full width, before PackDate's narrower
        // arguments.
        FixedToday = {wild, 1, 1};
        EXPECT_EQ(CurrentDate(ReadFixed), BadDate) << wild;
    }
}

} // namespace
