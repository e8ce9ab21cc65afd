/*
 * Checks conversion between local calendar time and epoch milliseconds, the zone offset, bounded
 * formatting and sleeping. The zone is set before each time conversion, because the expected
 * numbers hold only in that zone.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "TimeZoneGuard.h"
#include "stdlib/system/Clock.h"

using vesk::stdlib::Clock;

TEST(ClockTest, LocalDatesTakeSummerTimeWhereItApplies) {
    TimeZoneGuard zone("Europe/Berlin");
    int64_t summerNoon = Clock::localDate(2024, 7, 1, 12, 0, 0);
    EXPECT_EQ(summerNoon, 1'719'828'000'000); // 10:00 UTC
    EXPECT_EQ(Clock::localRecord(summerNoon / 1000).tm_hour, 12);
    EXPECT_EQ(Clock::localDate(2024, 1, 1, 12, 0, 0), 1'704'106'800'000); // 11:00 UTC
    // Midnight in Berlin was 23:00 UTC the day before, so a negative result is a valid instant and
    // not an error mark.
    EXPECT_EQ(Clock::localDate(1970, 1, 1, 0, 0, 0), -3'600'000);
    EXPECT_EQ(Clock::localDate(2024, 13, 1, 0, 0, 0), Clock::localDate(2025, 1, 1, 0, 0, 0));
}

TEST(ClockTest, ZoneOffsetIncludesSummerTime) {
    {
        TimeZoneGuard zone("UTC");
        EXPECT_EQ(Clock::timeZoneOffsetMinutes(), 0);
    }
    {
        // A zone that is in summer time all year: two hours east, one of them summer time.
        TimeZoneGuard zone("AAA-1BBB-2,J1/0,J365/25");
        // POSIX zone strings count west as positive, so -2 means two hours east, or 120 minutes.
        EXPECT_EQ(Clock::timeZoneOffsetMinutes(), 120);
    }
    {
        TimeZoneGuard zone("Asia/Tokyo");
        EXPECT_EQ(Clock::timeZoneOffsetMinutes(), 540);
    }
}

TEST(ClockTest, FormattingThatDoesNotFitIsEmpty) {
    TimeZoneGuard zone("UTC");
    std::tm record = Clock::localRecord(1'709'647'629);
    EXPECT_EQ(Clock::formatRecord(record, "%Y-%m-%d %H:%M:%S", 128), "2024-03-05 14:07:09");
    // The limit includes the terminator: 127 characters fit in 128, and 128 do not.
    EXPECT_EQ(Clock::formatRecord(record, std::string(127, 'x'), 128), std::string(127, 'x'));
    EXPECT_EQ(Clock::formatRecord(record, std::string(128, 'x'), 128), "");
    EXPECT_EQ(Clock::formatRecord(record, "", 128), "");
}

TEST(ClockTest, SleepWaitsAtLeastTheTimeAsked) {
    auto start = std::chrono::steady_clock::now();
    Clock::sleepMilliseconds(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    start = std::chrono::steady_clock::now();
    // Negative and zero waits must return at once.
    Clock::sleepMilliseconds(-5);
    Clock::sleepMilliseconds(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
