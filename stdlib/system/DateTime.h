#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "stdlib/system/TimeSpan.h"

namespace vesk::stdlib {

// An instant (milliseconds since 1970-01-01T00:00:00Z) and the zone its calendar fields are
// shown in: UTC, or the process's local time zone as the C library reads it. Two values with
// the same milliseconds are the same instant whatever their mode.
class DateTime {
public:
    // The system clock now, local mode.
    DateTime();
    DateTime(int64_t milliseconds, bool utc) : instant(milliseconds), utc(utc) {}
    // Calendar fields (month 1 to 12) in UTC or local time; out-of-range fields carry over
    // (month 13 is January of the next year, day 0 the last day of the previous month).
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, bool utc);

    static DateTime now() { return DateTime(); }
    static DateTime utcNow() { return DateTime().toUtc(); }
    // Local midnight of today.
    static DateTime today();
    static DateTime of(int year, int month, int day, int hour, int minute, int second, int millisecond) {
        return DateTime(year, month, day, hour, minute, second, millisecond, false);
    }
    static DateTime fromTimestamp(int64_t seconds);
    static DateTime fromTimestampMs(int64_t milliseconds) { return DateTime(milliseconds, false); }
    static bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
    // 0 for a month outside 1 to 12.
    static int daysInMonth(int64_t year, int month);

    int64_t milliseconds() const { return instant; }
    bool isUtc() const { return utc; }

    // Calendar fields in the value's own mode. When the platform cannot break the instant
    // down, the fields read those of an all-zero calendar record (year 1900, day 0).
    int year() const { return calendar().tm_year + 1900; }
    int month() const { return calendar().tm_mon + 1; }
    int day() const { return calendar().tm_mday; }
    int hour() const { return calendar().tm_hour; }
    int minute() const { return calendar().tm_min; }
    int second() const { return calendar().tm_sec; }
    int millisecond() const;
    int dayOfWeek() const { return calendar().tm_wday; }
    int dayOfYear() const { return calendar().tm_yday + 1; }

    DateTime toUtc() const { return DateTime(instant, true); }
    DateTime toLocal() const { return DateTime(instant, false); }
    TimeSpan diffSpan(const DateTime& other) const;
    // The difference in "seconds"/"s", "minutes"/"m", "hours"/"h", "days"/"d" or
    // "ms"/"milliseconds"; any other unit counts as seconds.
    double diff(const DateTime& other, const std::string& unit) const;

    // Fractional amounts are truncated toward zero to whole milliseconds.
    DateTime addDays(double days) const { return addScaled(days, 86'400'000.0); }
    DateTime addHours(double hours) const { return addScaled(hours, 3'600'000.0); }
    DateTime addMinutes(double minutes) const { return addScaled(minutes, 60'000.0); }
    DateTime addSeconds(double seconds) const { return addScaled(seconds, 1'000.0); }
    // Calendar arithmetic: the day is limited to the target month's length (31 January plus a
    // month is the last day of February); the time of day stays.
    DateTime addMonths(int count) const;
    DateTime addYears(int count) const;
    DateTime startOfDay() const;
    DateTime endOfDay() const;

    // Text forms.
    // "YYYY-MM-DDTHH:mm:ss.SSSZ" in UTC whatever the mode.
    std::string toISOString() const;
    // "YYYY-MM-DD HH:mm:ss" in the value's own mode.
    std::string toString() const;
    // A pattern with "%" goes through strftime; otherwise (or when strftime writes nothing) the
    // tokens YYYY, MM, DD, HH, mm, ss and SSS are replaced.
    std::string format(const std::string& pattern) const;
    // ISO text (date, optional time, fraction and zone); otherwise `format` read as a
    // std::get_time pattern; nothing when the text is neither.
    static std::optional<DateTime> parse(const std::string& text, const std::string& format);

private:
    // The whole seconds of the instant, rounded toward negative infinity.
    int64_t wholeSeconds() const;
    // The calendar record of the whole seconds in this value's mode (all zero on failure).
    std::tm calendar() const { return calendarOf(wholeSeconds(), utc); }
    static std::tm calendarOf(int64_t seconds, bool utc);
    // The instant of calendar fields; out-of-range fields carry over.
    static int64_t instantOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                             int64_t millisecond, bool utc);
    DateTime addScaled(double amount, double unit) const;
    std::string formatTokens(const std::string& pattern, const std::tm& record) const;

    int64_t instant;
    bool utc;
};

} // namespace vesk::stdlib
