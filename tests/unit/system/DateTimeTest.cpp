/*
 * Exercises time spans and instants held as epoch milliseconds: their calendar fields, arithmetic,
 * differences, text output and parsing. An instant also carries a UTC or local mode, which decides
 * how its fields are read but leaves the milliseconds alone. Tests that depend on local time set a
 * zone first, and the others use UTC mode or compare raw milliseconds. Many cases sit at the edges
 * of the 64-bit range, where a plain multiplication, negation or subtraction would overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "TimeZoneGuard.h"
#include "stdlib/system/DateTime.h"
#include "stdlib/system/ProcessEnvironment.h"

using vesk::stdlib::DateTime;
using vesk::stdlib::ProcessEnvironment;
using vesk::stdlib::TimeSpan;

namespace {

// The final true selects UTC mode, so results do not depend on the zone of the machine that runs
// the tests.
DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return DateTime(year, month, day, hour, minute, second, ms, true);
}

} // namespace

TEST(TimeSpanTest, ComponentsCarryTheSpansSign) {
    TimeSpan span(1, 2, 3, 4, 5);
    // 86400000 + 7200000 + 180000 + 4000 + 5 = 93784005.
    EXPECT_EQ(span.totalMilliseconds(), 93'784'005);
    EXPECT_EQ(span.days(), 1);
    EXPECT_EQ(span.hours(), 2);
    EXPECT_EQ(span.minutes(), 3);
    EXPECT_EQ(span.seconds(), 4);
    EXPECT_EQ(span.milliseconds(), 5);

    // Minus one and a half hours splits into -1 hour and -30 minutes: each part is cut toward zero
    // and keeps the sign, rather than becoming -2 hours and +30 minutes.
    TimeSpan back(-5'400'000);
    EXPECT_EQ(back.days(), 0);
    EXPECT_EQ(back.hours(), -1);
    EXPECT_EQ(back.minutes(), -30);
    EXPECT_EQ(back.seconds(), 0);
}

TEST(TimeSpanTest, TextCarriesTheSignOnceBeforeDaysOrHours) {
    struct Case {
        int64_t milliseconds;
        const char* text;
    } cases[] = {
        {TimeSpan(0, 25, 0, 0, 0).totalMilliseconds(), "1d 01:00:00"},
        {TimeSpan(2, 0, 0, 0, 0).totalMilliseconds(), "2d 00:00:00"},
        {999, "00:00:00"},
        {93'784'005, "1d 02:03:04"},
        {3'723'000, "01:02:03"},
        {-90'000'000, "-1d 01:00:00"},
        {-5'400'000, "-01:30:00"},
        {-86'399'000, "-23:59:59"},
        {-1'000, "-00:00:01"},
        {-999, "00:00:00"},
        {std::numeric_limits<int64_t>::min(), "-106751991167d 07:12:55"},
    };
    // Milliseconds are dropped before the sign is chosen, so -999 prints without a minus while
    // -1000 prints as -00:00:01. The smallest 64-bit value is included because its magnitude does
    // not fit in the same type, so negating it first would overflow.
    for (const Case& c : cases) EXPECT_EQ(TimeSpan(c.milliseconds).toString(), c.text) << c.milliseconds;
}

TEST(DateTimeTest, EpochAndInstantsBeforeIt) {
    DateTime epoch(0, true);
    EXPECT_EQ(epoch.year(), 1970);
    EXPECT_EQ(epoch.month(), 1);
    EXPECT_EQ(epoch.day(), 1);
    // 1970-01-01 was a Thursday, which is 4 whether the week is counted from Sunday as 0 or from
    // Monday as 1.
    EXPECT_EQ(epoch.dayOfWeek(), 4);
    EXPECT_EQ(epoch.dayOfYear(), 1);

    // Fields before the epoch round down, not toward zero: -1500 ms is second -2 plus 500 ms,
    // which reads as 23:59:58.500 on the last day of 1969.
    DateTime before(-1500, true);
    EXPECT_EQ(before.year(), 1969);
    EXPECT_EQ(before.day(), 31);
    EXPECT_EQ(before.second(), 58);
    EXPECT_EQ(before.millisecond(), 500);
    EXPECT_EQ(before.toISOString(), "1969-12-31T23:59:58.500Z");
    EXPECT_EQ(utc(1969, 12, 31, 23, 59, 58, 500).milliseconds(), -1500);
    EXPECT_EQ(DateTime::fromTimestamp(1).milliseconds(), DateTime::fromTimestampMs(1000).milliseconds());
    EXPECT_FALSE(DateTime::fromTimestamp(1).isUtc());
}

TEST(DateTimeTest, DaysInMonthAndLeapYears) {
    EXPECT_EQ(DateTime::daysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::daysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::daysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::daysInMonth(2023, 4), 30);
    // A month outside 1 to 12 has zero days, so callers must not take the result as a usable day
    // limit without checking the month.
    EXPECT_EQ(DateTime::daysInMonth(2024, 13), 0);
    EXPECT_EQ(DateTime::daysInMonth(2024, 0), 0);
    EXPECT_TRUE(DateTime::isLeapYear(-4));
    // The century rule holds for negative years too: -100 divides by 4 and 100 but not by 400.
    EXPECT_FALSE(DateTime::isLeapYear(-100));
}

// The constructor normalises fields instead of rejecting them. Day 0 is the last day of the month
// before, so 2024-03-00 is 29 February, and 30 February 2024 is one day past the 29th, so 1 March.
TEST(DateTimeTest, OutOfRangeFieldsCarryOver) {
    EXPECT_EQ(utc(2024, 13, 1).toISOString(), "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(utc(2024, 3, 0).toISOString(), "2024-02-29T00:00:00.000Z");
    EXPECT_EQ(utc(2024, 2, 30).toISOString(), "2024-03-01T00:00:00.000Z");
    EXPECT_EQ(utc(2024, 5, 6, 24).toISOString(), "2024-05-07T00:00:00.000Z");
}

// Adding months or years clamps the day to the target month's length instead of carrying over as
// the constructor does: 31 January plus one month is 28 or 29 February, never a day in March.
// Going back 13 months from March 2024 passes a year boundary and lands in February 2023. The time
// of day is kept.
TEST(DateTimeTest, CalendarArithmeticLimitsTheDay) {
    struct Case {
        DateTime from;
        int months;
        int years;
        const char* iso;
    } cases[] = {
        {utc(2023, 1, 31, 10, 20, 30, 456), 1, 0, "2023-02-28T10:20:30.456Z"},
        {utc(2024, 1, 31), 1, 0, "2024-02-29T00:00:00.000Z"},
        {utc(2024, 3, 31), -1, 0, "2024-02-29T00:00:00.000Z"},
        {utc(2024, 3, 15), -13, 0, "2023-02-15T00:00:00.000Z"},
        {utc(2024, 12, 15), 1, 0, "2025-01-15T00:00:00.000Z"},
        {utc(2024, 2, 29), 0, 1, "2025-02-28T00:00:00.000Z"},
        {utc(2024, 2, 29), 0, 4, "2028-02-29T00:00:00.000Z"},
        {utc(2024, 2, 29), 0, -100, "1924-02-29T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        // A nonzero years field selects addYears and the months are then ignored, so a case should
        // fill in just one of the two.
        DateTime result = c.years ? c.from.addYears(c.years) : c.from.addMonths(c.months);
        EXPECT_EQ(result.toISOString(), c.iso) << c.from.toISOString();
        EXPECT_TRUE(result.isUtc());
    }
}

TEST(DateTimeTest, FractionalAdditionsTruncateTowardZero) {
    DateTime base(1'000'000, true);
    EXPECT_EQ(base.addDays(0.5).milliseconds(), 1'000'000 + 43'200'000);
    // -0.0015 seconds is -1.5 ms, which becomes -1 and not -2.
    EXPECT_EQ(base.addSeconds(-0.0015).milliseconds(), 1'000'000 - 1);
    EXPECT_EQ(base.addHours(1).milliseconds(), 1'000'000 + 3'600'000);
    EXPECT_EQ(base.addMinutes(-2).milliseconds(), 1'000'000 - 120'000);
    // Amounts that are no number leave the instant; infinite ones stop at the range's ends.
    EXPECT_EQ(base.addDays(std::nan("")).milliseconds(), 1'000'000);
    EXPECT_EQ(base.addDays(INFINITY).milliseconds(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(base.addDays(-INFINITY).milliseconds(), std::numeric_limits<int64_t>::min());
}

TEST(DateTimeTest, ExtremeInstantsNeitherOverflowNorCrash) {
    // The seconds are multiplied by 1000, which would overflow here, so the result has to stop at
    // the largest millisecond value.
    DateTime far = DateTime::fromTimestamp(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(far.milliseconds(), std::numeric_limits<int64_t>::max());
    DateTime low(std::numeric_limits<int64_t>::min(), true);
    // The smallest value ends in 808, and rounding down to a whole second leaves 1000 - 808 = 192
    // ms.
    EXPECT_EQ(low.millisecond(), 192);
    EXPECT_EQ(low.year(), -292275055);
    EXPECT_EQ(low.toISOString(), "-292275055-05-16T16:47:04.192Z");
    (void)low.addMonths(std::numeric_limits<int>::max()).toISOString();
    (void)far.addYears(std::numeric_limits<int>::min()).toString();
    // The true difference is about -1.8e19 ms, beyond 64 bits, so the span stops at the smallest
    // value. The floating-point diff below has room for the full distance.
    EXPECT_EQ(low.diffSpan(far).totalMilliseconds(), std::numeric_limits<int64_t>::min());
    EXPECT_GT(far.diff(low, "ms"), 1.8e19);
}

TEST(DateTimeTest, DiffUnits) {
    DateTime a(1000, false), b(91000, false);
    struct Case {
        const char* unit;
        double value;
    } cases[] = {{"seconds", 90},   {"s", 90},      {"minutes", 1.5}, {"m", 1.5},    {"hours", 0.025},
                 {"h", 0.025},      {"days", 90.0 / 86400}, {"ms", 90000}, {"milliseconds", 90000},
                 {"weeks", 90},     {"Seconds", 90}};
    // A unit that is not recognised falls back to seconds, and names are case-sensitive, which is
    // why "weeks" and "Seconds" both give 90. For hours, 90 / 3600 = 0.025.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(b.diff(a, c.unit), c.value) << c.unit;
    // The sign follows receiver minus argument, so an earlier receiver gives a negative result.
    EXPECT_DOUBLE_EQ(a.diff(b, "minutes"), -1.5);
    EXPECT_EQ(b.diffSpan(a).totalMilliseconds(), 90000);
}

TEST(DateTimeTest, StartAndEndOfDay) {
    DateTime noon = utc(2024, 5, 6, 12, 34, 56, 789);
    EXPECT_EQ(noon.startOfDay().toISOString(), "2024-05-06T00:00:00.000Z");
    // The end of the day is its last millisecond, not the next midnight, so it still belongs to
    // the same date.
    EXPECT_EQ(noon.endOfDay().toISOString(), "2024-05-06T23:59:59.999Z");
}

TEST(DateTimeTest, LocalModeFollowsTheZoneAndItsSummerTime) {
    TimeZoneGuard zone("Europe/Berlin");
    DateTime summer = DateTime::of(2024, 7, 1, 12, 0, 0, 0);
    EXPECT_EQ(summer.toISOString(), "2024-07-01T10:00:00.000Z");
    DateTime winter = DateTime::of(2024, 1, 1, 12, 0, 0, 0);
    EXPECT_EQ(winter.toISOString(), "2024-01-01T11:00:00.000Z");
    // A month added across the change keeps the wall-clock time.
    EXPECT_EQ(winter.addMonths(6).hour(), 12);
    // Changing the mode moves the hour that is read, 12 in Berlin and 10 in UTC, while the instant
    // stays the same.
    EXPECT_EQ(summer.toUtc().hour(), 10);
    EXPECT_EQ(summer.toUtc().toLocal().hour(), 12);
    // The day starts at local midnight, which in summer is 22:00 UTC on the previous date.
    EXPECT_EQ(summer.startOfDay().toISOString(), "2024-06-30T22:00:00.000Z");
}

// A wall time that occurs twice is its first occurrence and one in the spring gap takes the
// offset from before the change, every time, whatever conversion ran before (python's
// zoneinfo with fold=0 gives the instants below).
TEST(DateTimeTest, AmbiguousAndSkippedLocalTimesResolveTheSameWayEveryTime) {
    struct Case {
        const char* zone;
        int year, month, day, hour, minute;
        const char* instant;
    } cases[] = {
        {"America/New_York", 2024, 11, 3, 1, 30, "2024-11-03T05:30:00.000Z"},
        {"America/New_York", 2024, 3, 10, 2, 30, "2024-03-10T07:30:00.000Z"},
        {"America/New_York", 2024, 11, 3, 0, 59, "2024-11-03T04:59:00.000Z"},
        {"America/New_York", 2024, 11, 3, 2, 0, "2024-11-03T07:00:00.000Z"},
        {"Europe/Berlin", 2024, 10, 27, 2, 30, "2024-10-27T00:30:00.000Z"},
        {"Europe/Berlin", 2024, 3, 31, 2, 30, "2024-03-31T01:30:00.000Z"},
        {"Australia/Lord_Howe", 2024, 4, 7, 1, 45, "2024-04-06T14:45:00.000Z"},
        {"Australia/Lord_Howe", 2024, 10, 6, 2, 15, "2024-10-05T15:45:00.000Z"},
    };
    // In New York 01:30 on 3 November happens first at UTC-4, giving 05:30Z; the second time would
    // be 06:30Z. The skipped 02:30 on 10 March uses the earlier UTC-5, giving 07:30Z. Lord Howe
    // shifts by only half an hour, so code that assumes a one-hour change fails its rows.
    for (const Case& c : cases) {
        TimeZoneGuard zone(c.zone);
        std::string where = std::string(c.zone) + " " + std::to_string(c.month) + "/" + std::to_string(c.day) + " " +
                            std::to_string(c.hour) + ":" + std::to_string(c.minute);
        EXPECT_EQ(DateTime::of(c.year, c.month, c.day, c.hour, c.minute, 0, 0).toISOString(), c.instant) << where;
        // glibc's mktime remembers the summer-time flag of its last call; nothing here may.
        for (int month : {1, 7, 12}) {
            // The result is thrown away on purpose: the call only gives earlier conversions in
            // winter and summer a chance to influence the next one.
            DateTime::of(c.year, month, 1, 12, 0, 0, 0);
            std::tm record{};
            record.tm_year = c.year - 1900;
            record.tm_mon = month - 1;
            record.tm_mday = 1;
            // -1 asks mktime to work out summer time itself. Calling it directly also disturbs the
            // C library's state from outside DateTime, before the same reading is repeated.
            record.tm_isdst = -1;
            mktime(&record);
            EXPECT_EQ(DateTime::of(c.year, c.month, c.day, c.hour, c.minute, 0, 0).toISOString(), c.instant)
                << where << " after month " << month;
        }
    }
}

// A change of TZ through the process environment shows in the next local reading at once.
TEST(DateTimeTest, AChangedTimeZoneIsReadAtOnce) {
    TimeZoneGuard zone("Europe/Berlin");
    // One object is read under three zones, so its local fields must be worked out at each call
    // and not stored. 14:07 UTC is hour 15 at +1, 23 at +9 and 9 at -5, as New York is still on
    // winter time on 5 March.
    DateTime instant = DateTime::fromTimestampMs(1709647629042); // 2024-03-05T14:07:09Z
    EXPECT_EQ(instant.hour(), 15);
    ASSERT_TRUE(ProcessEnvironment::set("TZ", "Asia/Tokyo"));
    EXPECT_EQ(instant.hour(), 23);
    ASSERT_TRUE(ProcessEnvironment::set("TZ", "America/New_York"));
    EXPECT_EQ(instant.hour(), 9);
    EXPECT_EQ(ProcessEnvironment::get("TZ"), "America/New_York");
}

TEST(DateTimeTextTest, IsoTextIsUtcInEitherMode) {
    EXPECT_EQ(DateTime(1'709'647'629'042, false).toISOString(), "2024-03-05T14:07:09.042Z");
    EXPECT_EQ(DateTime(1'709'647'629'042, true).toISOString(), "2024-03-05T14:07:09.042Z");
    // Plain text drops the milliseconds and carries no zone mark, so unlike the ISO form it does
    // not identify the instant by itself.
    EXPECT_EQ(DateTime(1'709'647'629'042, true).toString(), "2024-03-05 14:07:09");
    EXPECT_EQ(DateTime(0, true).toISOString(), "1970-01-01T00:00:00.000Z");
}

TEST(DateTimeTextTest, Patterns) {
    DateTime moment(1'709'647'629'042, true);
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"YYYY/MM/DD", "2024/03/05"},
        {"DD.MM.YYYY HH:mm:ss.SSS", "05.03.2024 14:07:09.042"},
        {"YYYYY", "2024Y"},
        {"%Y-%m-%d", "2024-03-05"},
        {"%H:%M", "14:07"},
        {"HH:mm", "14:07"},
        {"", ""},
        {"class", "cla09"},
        {"M D Y yyyy h", "M D Y yyyy h"},
        {"%a %b %d", "Tue Mar 05"},
        {"%p", "PM"},
    };
    // Letter tokens are replaced wherever they occur, even inside words: the ss in "class" becomes
    // the seconds, 09. "YYYYY" is one YYYY token with a Y left over, and single letters or
    // lower-case yyyy are not tokens. The % sequences work alongside them.
    for (const Case& c : cases) EXPECT_EQ(moment.format(c.pattern), c.text) << c.pattern;
    // strftime writes nothing (too long): the tokens are replaced and the % sequences stay.
    std::string longPattern = "YYYY " + std::string(300, 'x') + " %Y";
    EXPECT_EQ(moment.format(longPattern), "2024 " + std::string(300, 'x') + " %Y");
}

TEST(DateTimeTextTest, ParsesIsoForms) {
    TimeZoneGuard zone("UTC");
    struct Case {
        const char* text;
        int64_t milliseconds;
        bool utc;
    } cases[] = {
        {"2024-03-05T14:07:09Z", 1'709'647'629'000, true},
        {"2024-03-05T14:07:09.5Z", 1'709'647'629'500, true},
        {"2024-03-05T14:07:09.05Z", 1'709'647'629'050, true},
        {"2024-03-05T14:07:09.123456Z", 1'709'647'629'123, true},
        {"2024-03-05T16:07:09+02:00", 1'709'647'629'000, false},
        {"2024-03-05T16:07:09+0200", 1'709'647'629'000, false},
        {"2024-03-05T09:07:09-05:00", 1'709'647'629'000, false},
        {"2024-03-05 14:07", 1'709'647'620'000, false},
        {"2024-03-05", 1'709'596'800'000, false},
        {"2024-03-05T14:07.25", 1'709'647'620'250, false},
        {"2024-02-30", 1'709'251'200'000, false},
    };
    // Fraction digits count by place, so .5 is 500 ms and .05 is 50 ms, and digits past the third
    // are cut. A fraction right after the minutes still counts as part of a second: 14:07.25 adds
    // 250 ms. Only a Z gives UTC mode; a numeric offset shifts the instant, 16:07 at +02:00 being
    // 14:07Z, but the result is in local mode.
    for (const Case& c : cases) {
        auto parsed = DateTime::parse(c.text, "");
        // Stops the test here on failure, because the lines below dereference the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->milliseconds(), c.milliseconds) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
}

TEST(DateTimeTextTest, IsoTextOfEveryYearReadsBack) {
    const int64_t instants[] = {
        std::numeric_limits<int64_t>::min(), // year -292275055
        -62'167'219'200'001,                 // 1 ms before year 0
        -62'198'755'200'000,                 // year -1
        -377'736'739'200'000,                // year -10000
        -62'167'219'200'000,                 // year 0
        253'402'300'799'999,                 // the last instant of year 9999
        253'402'300'800'000,                 // year 10000
        8'640'000'000'000'000,               // year 275760
        std::numeric_limits<int64_t>::max(), // year 292278994
    };
    // Writing and parsing must be exact inverses over the whole 64-bit range, including negative
    // years and years of more than four digits.
    for (int64_t instant : instants) {
        std::string text = DateTime(instant, true).toISOString();
        auto parsed = DateTime::parse(text, "");
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->milliseconds(), instant) << text;
        EXPECT_TRUE(parsed->isUtc()) << text;
    }
    // The expanded form with its plus sign, as other writers give it.
    auto expanded = DateTime::parse("+010000-01-01T00:00:00.000Z", "");
    ASSERT_TRUE(expanded);
    // Same instant as the year 10000 entry in the table, so the leading plus changes nothing.
    EXPECT_EQ(expanded->milliseconds(), 253'402'300'800'000);
}

TEST(DateTimeTextTest, TextThatIsNoDateReadsAsNothing) {
    TimeZoneGuard zone("UTC");
    const char* texts[] = {" 2024-03-05", "2024-3-5", "", "2024-03-05T", "2024-03-05T14:07:09.Z",
                           "2024-03-05T14:07:09+2:00", "2024-03-05x", "2024-03-05T14:07:09Zjunk",
                           "not a date", "-2024", "+-2024-03-05", "1234567890-01-01"};
    // ISO parsing must use up the whole text: leading blanks, trailing characters, a T without a
    // time, a point without digits and one-digit months, days or offset hours all give no result.
    for (const char* text : texts) EXPECT_FALSE(DateTime::parse(text, "")) << text;
    // A very long fraction is read in one pass.
    std::string longFraction = "2024-03-05T14:07:09." + std::string(1'000'000, '7') + "Z";
    // Only the first three of the million digits count, giving 777 ms.
    EXPECT_EQ(DateTime::parse(longFraction, "")->milliseconds(), 1'709'647'629'777);
}

TEST(DateTimeTextTest, ParsesWithAFormat) {
    TimeZoneGuard zone("UTC");
    EXPECT_EQ(DateTime::parse("05/03/2024", "%d/%m/%Y")->toISOString(), "2024-03-05T00:00:00.000Z");
    // With a format, leading blanks and trailing text are accepted, unlike in the ISO reading
    // without one.
    EXPECT_EQ(DateTime::parse("  05/03/2024 trailing", "%d/%m/%Y")->toISOString(), "2024-03-05T00:00:00.000Z");
    // Date fields the format does not set stay zero in the C time record: year 0 is 1900, month 0
    // is January, and day 0 is the day before the 1st, hence 31 December 1899.
    EXPECT_EQ(DateTime::parse("14:07", "%H:%M")->toISOString(), "1899-12-31T14:07:00.000Z");
    EXPECT_FALSE(DateTime::parse("xyz", "%d/%m/%Y"));
}

TEST(DateTimeTest, TodayIsLocalMidnight) {
    // Tokyo is nine hours ahead of UTC, so a UTC midnight would read as hour 9 and fail the check
    // for hour 0.
    TimeZoneGuard zone("Asia/Tokyo");
    DateTime today = DateTime::today();
    EXPECT_FALSE(today.isUtc());
    EXPECT_EQ(today.hour(), 0);
    EXPECT_EQ(today.minute(), 0);
    EXPECT_EQ(today.millisecond(), 0);
    EXPECT_EQ(today.day(), DateTime::now().day());
}
