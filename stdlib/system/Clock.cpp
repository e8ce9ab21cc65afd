/*
 * Reads the system and steady clocks, converts between epoch seconds and local calendar records,
 * and pauses the calling thread. The functions keep no state between calls. Calendar fields become
 * an instant through LocalTime, while the opposite direction uses localtime_r directly.
 */
#include "stdlib/system/Clock.h"

#include "stdlib/system/LocalTime.h"

#include <cerrno>
#include <chrono>
#include <climits>

namespace vesk::stdlib {

int64_t Clock::wallNanoseconds() {
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count());
}

int64_t Clock::steadyNanoseconds() {
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

std::tm Clock::localRecord(int64_t seconds) {
    std::tm record{};
    std::time_t moment = std::time_t(seconds);
    // Resets the record on failure, so callers get all zeros and no partly filled fields.
    if (!localtime_r(&moment, &record)) record = std::tm{};
    return record;
}

std::string Clock::formatRecord(const std::tm& record, const std::string& pattern, size_t bufferSize) {
    std::string buffer(bufferSize, '\0');
    size_t written = std::strftime(buffer.data(), bufferSize, pattern.c_str(), &record);
    // strftime returns the length without the terminator, or 0 when the text does not fit, so this
    // trims the buffer or empties it.
    buffer.resize(written);
    return buffer;
}

int64_t Clock::localDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    std::tm record{};
    // Unsigned subtraction wraps where a signed one would overflow near INT32_MIN. Year 2024 is
    // stored as 124.
    record.tm_year = int32_t(uint32_t(year) - 1900u);
    record.tm_mon = int32_t(uint32_t(month) - 1u);
    record.tm_mday = day;
    record.tm_hour = hour;
    record.tm_min = minute;
    record.tm_sec = second;
    std::time_t seconds = std::time_t(LocalTime::instantOf(record));
    // The wider type holds the product, which is then limited to the 64-bit range.
    __int128 milliseconds = __int128(seconds) * 1000;
    if (milliseconds > INT64_MAX) return INT64_MAX;
    if (milliseconds < INT64_MIN) return INT64_MIN;
    return int64_t(milliseconds);
}

int64_t Clock::timeZoneOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return int64_t(local.tm_gmtoff / 60);
}

void Clock::sleepMilliseconds(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    // Splits the pause: 1500 ms becomes 1 second and 500,000,000 nanoseconds.
    timespec request{std::time_t(milliseconds / 1000), long(milliseconds % 1000) * 1'000'000L};
    // Passing the request as the remainder too makes a retry after a signal wait only for the time
    // left.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

} // namespace vesk::stdlib
