/*
 * Implements an instant in milliseconds whose calendar fields are worked out on demand, in UTC or
 * local time. calendarOf turns whole seconds into a record and instantOf turns fields back into an
 * instant, with the milliseconds handled beside both because the record has no place for them.
 * Additions of exact durations work on the instant itself, whereas months, years and day limits go
 * through the record and back in the value's own mode. Results outside the 64-bit range stop at
 * its ends.
 */
#include "stdlib/system/DateTime.h"

#include "stdlib/system/LocalTime.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>

namespace vesk::stdlib {

namespace {

constexpr int64_t INSTANT_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t INSTANT_MIN = std::numeric_limits<int64_t>::min();

// Rounds toward negative infinity, where plain division rounds toward zero: -1 by 1000 gives -1,
// not 0. Instants before 1970 and month counts depend on this.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Sums and products of instants stop at the ends of the 64-bit range instead of wrapping.
int64_t saturate(__int128 value) {
    if (value > INSTANT_MAX) return INSTANT_MAX;
    if (value < INSTANT_MIN) return INSTANT_MIN;
    return int64_t(value);
}

// The fields of std::tm are ints, so wider values must be tested before they are narrowed.
bool fitsInt(int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

int64_t systemClockMilliseconds() {
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return int64_t(nanoseconds / 1'000'000);
}

} // namespace

DateTime::DateTime() : instant(systemClockMilliseconds()), utc(false) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, bool utc)
    : instant(instantOf(year, month, day, hour, minute, second, millisecond, utc)), utc(utc) {}

DateTime DateTime::today() {
    std::tm record = calendarOf(systemClockMilliseconds() / 1000, false);
    // Midnight is rebuilt from the local date, since local midnight need not fall on a multiple of
    // 86400 epoch seconds.
    return DateTime(instantOf(int64_t(record.tm_year) + 1900, record.tm_mon + 1, record.tm_mday, 0, 0, 0, 0, false),
                    false);
}

DateTime DateTime::fromTimestamp(int64_t seconds) { return DateTime(saturate(__int128(seconds) * 1000), false); }

int DateTime::daysInMonth(int64_t year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also keeps the table index below within 0 to 11.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

int64_t DateTime::wholeSeconds() const { return floorDiv(instant, 1000); }

// The result lies between 0 and 999 even before 1970: instant -1 has whole second -1 and
// millisecond 999. The wide product matters near the lower end, where the rounded-down second
// times 1000 falls below the 64-bit range.
int DateTime::millisecond() const { return int(__int128(instant) - __int128(wholeSeconds()) * 1000); }

std::tm DateTime::calendarOf(int64_t seconds, bool utc) {
    std::tm record{};
    std::time_t moment = std::time_t(seconds);
    bool done = utc ? gmtime_r(&moment, &record) != nullptr : localtime_r(&moment, &record) != nullptr;
    // A failed conversion must not leave partly written fields behind.
    if (!done) record = std::tm{};
    return record;
}

int64_t DateTime::instantOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                            int64_t millisecond, bool utc) {
    // Stays -1 when a field does not fit, the same value timegm returns on failure. The instant is
    // then -1000 plus the milliseconds.
    std::time_t seconds = -1;
    // Fields the calendar record cannot hold fail like a conversion the C library refuses.
    if (fitsInt(year - 1900) && fitsInt(month - 1) && fitsInt(day) && fitsInt(hour) && fitsInt(minute) &&
        fitsInt(second)) {
        std::tm record{};
        record.tm_year = int(year - 1900);
        record.tm_mon = int(month - 1);
        record.tm_mday = int(day);
        record.tm_hour = int(hour);
        record.tm_min = int(minute);
        record.tm_sec = int(second);
        seconds = utc ? timegm(&record) : std::time_t(LocalTime::instantOf(record));
    }
    // Milliseconds are added after the conversion, so they carry as well: 1500 adds one second and
    // 500 ms.
    return saturate(__int128(seconds) * 1000 + millisecond);
}

TimeSpan DateTime::diffSpan(const DateTime& other) const {
    // Two instants at opposite ends of the range differ by more than 64 bits hold, hence the wide
    // subtraction.
    return TimeSpan(saturate(__int128(instant) - other.instant));
}

double DateTime::diff(const DateTime& other, const std::string& unit) const {
    // Positive when this value is the later one. Unit names are compared exactly; 90,000 ms in "m"
    // gives 1.5.
    double d = double(__int128(instant) - other.instant);
    if (unit == "minutes" || unit == "m") return d / 1000 / 60;
    if (unit == "hours" || unit == "h") return d / 1000 / 3600;
    if (unit == "days" || unit == "d") return d / 1000 / 86400;
    if (unit == "ms" || unit == "milliseconds") return d;
    return d / 1000;
}

DateTime DateTime::addScaled(double amount, double unit) const {
    // An amount of 0.0015 seconds is 1.5 ms and adds 1 ms.
    double delta = std::trunc(amount * unit);
    if (std::isnan(delta)) return *this; // not a number: nothing to add
    // Results beyond the 64-bit range (infinite amounts included) stop at its ends.
    if (delta > 1e20) return DateTime(INSTANT_MAX, utc);
    // Both cutoffs exceed the full width of the 64-bit range, so the result would be limited from
    // any starting instant. They also keep the cast below within what __int128 can hold.
    if (delta < -1e20) return DateTime(INSTANT_MIN, utc);
    return DateTime(saturate(__int128(instant) + __int128(delta)), utc);
}

DateTime DateTime::addMonths(int count) const {
    std::tm record = calendar();
    // Counts months from year 0, so one division settles the year. January 2024 plus one month is
    // 24289, giving year 2024 and month 2; minus one month is 24287, giving 2023 and month 12.
    int64_t total = (int64_t(record.tm_year) + 1900) * 12 + record.tm_mon + count;
    int64_t year = floorDiv(total, 12);
    int month = int(total - year * 12) + 1;
    // Without this limit 31 January plus a month would carry into March.
    int day = std::min(record.tm_mday, daysInMonth(year, month));
    return DateTime(instantOf(year, month, day, record.tm_hour, record.tm_min, record.tm_sec, millisecond(), utc), utc);
}

DateTime DateTime::addYears(int count) const {
    std::tm record = calendar();
    int64_t year = int64_t(record.tm_year) + 1900 + count;
    int month = record.tm_mon + 1;
    // 29 February 2024 plus one year becomes 28 February 2025.
    int day = std::min(record.tm_mday, daysInMonth(year, month));
    return DateTime(instantOf(year, month, day, record.tm_hour, record.tm_min, record.tm_sec, millisecond(), utc), utc);
}

DateTime DateTime::startOfDay() const {
    std::tm record = calendar();
    return DateTime(instantOf(int64_t(record.tm_year) + 1900, record.tm_mon + 1, record.tm_mday, 0, 0, 0, 0, utc), utc);
}

DateTime DateTime::endOfDay() const {
    std::tm record = calendar();
    // The end is the last millisecond inside the day, not the next midnight.
    return DateTime(instantOf(int64_t(record.tm_year) + 1900, record.tm_mon + 1, record.tm_mday, 23, 59, 59, 999, utc),
                    utc);
}

} // namespace vesk::stdlib
