#pragma once

#include <cstdint>
#include <string>

namespace vesk::stdlib {

// A signed duration in milliseconds. Its components (days, hours, ...) are the parts of the
// span, each carrying the span's sign, not totals.
class TimeSpan {
public:
    explicit TimeSpan(int64_t milliseconds = 0) : span(milliseconds) {}
    // Every term is computed in 64 bits; mixed signs are allowed.
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);

    int64_t totalMilliseconds() const { return span; }
    // Whole days of the span; 64-bit because a span may hold more days than an int counts.
    int64_t days() const { return span / 86'400'000; }
    int hours() const { return int((span % 86'400'000) / 3'600'000); }
    int minutes() const { return int((span % 3'600'000) / 60'000); }
    int seconds() const { return int((span % 60'000) / 1'000); }
    int milliseconds() const { return int(span % 1'000); }

    // "[<days>d ]HH:MM:SS": the day count carries the sign, the clock fields are unsigned.
    std::string toString() const;

private:
    int64_t span;
};

} // namespace vesk::stdlib
