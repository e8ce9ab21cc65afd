/*
 * Builds a span from its parts and prints it as a clock text.
 */
#include "stdlib/system/TimeSpan.h"

#include "stdlib/system/DecimalText.h"

namespace vesk::stdlib {

// Each part is widened before it is multiplied: 25 days are 2,160,000,000 ms, more than 32 bits
// hold.
TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
    : span(int64_t(days) * 86'400'000 + int64_t(hours) * 3'600'000 + int64_t(minutes) * 60'000 +
           int64_t(seconds) * 1'000 + int64_t(milliseconds)) {}

std::string TimeSpan::toString() const {
    std::string text;
    if (int64_t whole = days(); whole != 0) {
        text += std::to_string(whole);
        text += "d ";
    } else if (span <= -1000) {
        // Shorter than a day: the sign goes before the hours, or -90 minutes would read as +90.
        text += '-';
    }
    // -5,400,000 ms prints "-01:30:00"; -999 ms prints "00:00:00" without a sign.
    auto magnitude = [](int part) { return part < 0 ? -part : part; };
    appendPadded(text, magnitude(hours()), 2);
    text += ':';
    appendPadded(text, magnitude(minutes()), 2);
    text += ':';
    appendPadded(text, magnitude(seconds()), 2);
    return text;
}

} // namespace vesk::stdlib
