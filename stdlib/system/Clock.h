#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vesk::stdlib {

// The wall and steady clocks, local calendar records and pauses behind the time module.
class Clock {
public:
    // Nanoseconds since 1970-01-01T00:00:00Z on the system clock.
    static int64_t wallNanoseconds();
    // Nanoseconds of the steady clock from an origin with no meaning outside the process.
    static int64_t steadyNanoseconds();
    // The local calendar record of whole seconds since the epoch (all zero when it cannot be made).
    static std::tm localRecord(int64_t seconds);
    // strftime of the record into a buffer of `bufferSize` bytes; "" when nothing fits.
    static std::string formatRecord(const std::tm& record, const std::string& pattern, size_t bufferSize);
    // The instant in milliseconds of a local date and time (see LocalTime); out-of-range fields
    // carry over. -1000 when it cannot be represented.
    static int64_t localDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
    // Minutes east of UTC in force now, summer time included.
    static int64_t timeZoneOffsetMinutes();
    // Pauses the calling thread; signals do not cut the pause short. Nothing for ms <= 0.
    static void sleepMilliseconds(int64_t milliseconds);
};

} // namespace vesk::stdlib
