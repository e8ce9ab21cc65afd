// The time module: wall and steady clocks, local calendar fields, formats, pauses and timing.
#include "stdlib/system/bindings/TimeModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/async/ThreadTurns.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/Clock.h"
#include "stdlib/system/DateTime.h"
#include "stdlib/system/bindings/StrictArgs.h"

namespace vesk {

using stdlib::Clock;

namespace {

using Args = std::vector<Value>;

// The moment a timestamp argument names: its whole seconds when it is a positive Int,
// else the current time.
int64_t momentSeconds(const Args& args) {
    // Timestamps are in milliseconds and the division drops the fraction: 1500 gives second 1, and
    // 999 gives second 0. Zero, a negative number, a Float or no argument all select the current
    // time.
    auto timestamp = StrictArgs::integer(args, 0);
    return timestamp && *timestamp > 0 ? *timestamp / 1000 : int64_t(std::time(nullptr));
}

// Milliseconds of the steady clock, the shared base of ticks and elapsed. The values serve for
// differences, not as calendar time.
int64_t ticks() { return Clock::steadyNanoseconds() / 1'000'000; }

NativeBody localField(int (*read)(const std::tm&)) {
    // The moment is worked out at each call, so a field function without an argument follows the
    // clock. The reader is a plain function pointer, which is why the lambdas passed below capture
    // nothing.
    return [read](const Args& args) { return Value::fromInt(read(Clock::localRecord(momentSeconds(args)))); };
}

// Sleeps the calling thread; once threads exist the others evaluate meanwhile.
void pause(Interpreter& interp, int64_t milliseconds) {
    // Zero and negative pauses return here, so neither sleep path below sees them.
    if (milliseconds <= 0) return;
    // The wait is capped at 2^40 milliseconds, about 34 years. That is roughly 1.1e18 nanoseconds,
    // which still fits a signed 64-bit count. Without thread turns the plain sleep is used and
    // gets the full number.
    if (ThreadTurns* turns = native::threadTurns(interp))
        turns->sleepFor(std::chrono::milliseconds(std::min<int64_t>(milliseconds, int64_t(1) << 40)));
    else
        Clock::sleepMilliseconds(milliseconds);
}

} // namespace

void initTimeModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("time"))
        .function(Name("now"), [](const Args&) { return Value::fromInt(Clock::wallNanoseconds() / 1'000'000); })
        .function(Name("nowSeconds"), [](const Args&) { return Value::fromInt(Clock::wallNanoseconds() / 1'000'000'000); })
        .function(Name("nowMicro"), [](const Args&) { return Value::fromInt(Clock::wallNanoseconds() / 1'000); })
        .function(Name("nowNano"), [](const Args&) { return Value::fromInt(Clock::wallNanoseconds()); })
        .function(Name("ticks"), [](const Args&) { return Value::fromInt(ticks()); })
        .function(Name("elapsed"), [](const Args& args) {
            // A missing start counts as 0, which makes the result the tick count itself. The
            // subtraction is unsigned because a script may pass any 64-bit start, and signed
            // overflow would be undefined.
            uint64_t start = uint64_t(StrictArgs::integer(args, 0).value_or(0));
            return Value::fromInt(int64_t(uint64_t(ticks()) - start));
        })
        .function(Name("format"), [&interp](const Args& args) {
            // A missing, non-string or empty pattern falls back to the default, so format()
            // without arguments shows the current local time.
            std::string pattern = StrictArgs::isText(args, 1) ? args[1].asString() : std::string();
            if (pattern.empty()) pattern = "%Y-%m-%d %H:%M:%S";
            return native::makeString(interp, Clock::formatRecord(Clock::localRecord(momentSeconds(args)), pattern, 128));
        })
        .function(Name("iso"), [&interp](const Args&) {
            // The fraction of a second is dropped. The record is filled in UTC, not local time, to
            // agree with the Z at the end of the pattern.
            std::time_t seconds = std::time_t(Clock::wallNanoseconds() / 1'000'000'000);
            std::tm record{};
            // If the conversion fails, the record is cleared again so that formatting reads
            // defined fields.
            if (!gmtime_r(&seconds, &record)) record = std::tm{};
            return native::makeString(interp, Clock::formatRecord(record, "%Y-%m-%dT%H:%M:%SZ", 64));
        })
        .function(Name("localString"), [&interp](const Args&) {
            return native::makeString(interp, 
                Clock::formatRecord(Clock::localRecord(int64_t(std::time(nullptr))), "%a %b %d %H:%M:%S %Y", 128));
        })
        .function(Name("year"), localField([](const std::tm& r) { return r.tm_year + 1900; }))
        .function(Name("month"), localField([](const std::tm& r) { return r.tm_mon + 1; }))
        .function(Name("day"), localField([](const std::tm& r) { return r.tm_mday; }))
        .function(Name("hour"), localField([](const std::tm& r) { return r.tm_hour; }))
        .function(Name("minute"), localField([](const std::tm& r) { return r.tm_min; }))
        .function(Name("second"), localField([](const std::tm& r) { return r.tm_sec; }))
        .function(Name("dayOfWeek"), localField([](const std::tm& r) { return r.tm_wday; }))
        .function(Name("dayOfYear"), localField([](const std::tm& r) { return r.tm_yday + 1; }))
        .function(Name("date"), [](const Args& args) {
            // Each part falls back on its own when it is absent or not an Int: date(2024) means 1
            // January 2024 at 00:00:00, and date() the start of 1970.
            auto part = [&](size_t i, int32_t fallback) { return StrictArgs::int32(args, i).value_or(fallback); };
            return Value::fromInt(
                Clock::localDate(part(0, 1970), part(1, 1), part(2, 1), part(3, 0), part(4, 0), part(5, 0)));
        })
        .function(Name("isLeapYear"), [](const Args& args) {
            auto year = StrictArgs::integer(args, 0);
            // An absent or non-Int year answers true without a calculation.
            return Value::fromBool(!year || stdlib::DateTime::isLeapYear(*year));
        })
        .function(Name("daysInMonth"), [](const Args& args) {
            auto year = StrictArgs::integer(args, 0);
            auto month = StrictArgs::integer(args, 1);
            // Both arguments must be Ints, else the answer is 31. A month outside 1 to 12 passes
            // the tests below and also ends at 31.
            if (!year || !month) return Value::fromInt(31);
            if (*month == 2) return Value::fromInt(stdlib::DateTime::isLeapYear(*year) ? 29 : 28);
            if (*month == 4 || *month == 6 || *month == 9 || *month == 11) return Value::fromInt(30);
            return Value::fromInt(31);
        })
        .function(Name("timeZoneOffset"), [](const Args&) { return Value::fromInt(Clock::timeZoneOffsetMinutes()); })
        .function(Name("sleep"), [&interp](const Args& args) {
            pause(interp, StrictArgs::integer(args, 0).value_or(0));
            return Value();
        })
        .function(Name("sleepSeconds"), [&interp](const Args& args) {
            // Seconds become whole milliseconds, cut toward zero: 1.2345 gives 1234, and 0.0004
            // gives 0 and no pause. The range test below must come before the cast, since
            // converting an oversized double or a NaN to int64_t is undefined.
            double milliseconds = std::trunc(StrictArgs::number(args, 0).value_or(0.0) * 1000.0);
            // Not a number, nothing to wait, or beyond any 64-bit count: return at once.
            if (milliseconds > 0 && milliseconds < 9.2e18) pause(interp, int64_t(milliseconds));
            return Value();
        })
        .function(Name("measure"), [&interp](const Args& args) {
            // Without an argument there is nothing to call, and the time is reported as 0.
            if (args.empty()) return Value::fromInt(0);
            // The steady clock is used so that setting the wall clock during the call does not
            // change the result.
            int64_t start = Clock::steadyNanoseconds();
            // The function is called with no arguments and its result is dropped; an exception
            // thrown by it leaves before a time is returned.
            native::callFunction(interp, args[0], nullptr, 0, SourceLocation(FilePath(""), 1, 1, 0, 0));
            // The difference is taken in nanoseconds and divided last, so a run of 2.9
            // milliseconds gives 2 whatever the start's fraction was.
            return Value::fromInt((Clock::steadyNanoseconds() - start) / 1'000'000);
        })
        .publish();
}

} // namespace vesk
