// The datetime module and the script objects "DateTime" and "TimeSpan".
#include "stdlib/system/bindings/DateTimeModule.h"

#include <memory>
#include <optional>

#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/DateTime.h"
#include "stdlib/system/bindings/StrictArgs.h"

namespace vesk {

using stdlib::DateTime;
using stdlib::TimeSpan;

namespace {

using Args = std::vector<Value>;

int32_t int32Or0(const Args& args, size_t i) { return StrictArgs::int32(args, i).value_or(0); }

// Any class instance whose "timestampMs" field holds a native function counts as a date-time:
// its milliseconds are what that function answers, when the answer is an Int.
std::optional<int64_t> dateTimeArgument(Interpreter& interp, const Args& args, size_t i) {
    if (i >= args.size()) return std::nullopt;
    auto* instance = args[i].as<ClassInstanceObject>();
    if (!instance) return std::nullopt;
    Value method = instance->getField(Name("timestampMs"));
    if (!method.isObject() || !method.object || method.object->kind != GcKind::NativeFunction) return std::nullopt;
    Value answer = interp.callFunction(method, nullptr, 0, SourceLocation());
    if (answer.tag != ValueType::Int) return std::nullopt;
    return answer.integer;
}

} // namespace

Value makeTimeSpan(Interpreter& interp, const TimeSpan& value) {
    auto span = std::make_shared<const TimeSpan>(value);
    auto total = [span](double unit) {
        return [span, unit](const Args&) { return Value::fromFloat(double(span->totalMilliseconds()) / unit); };
    };
    auto part = [span](int64_t (*read)(const TimeSpan&)) {
        return [span, read](const Args&) { return Value::fromInt(read(*span)); };
    };
    return ObjectBuilder(interp, Name("TimeSpan"))
        .function(Name("totalSeconds"), total(1000.0))
        .function(Name("totalMinutes"), total(60000.0))
        .function(Name("totalHours"), total(3600000.0))
        .function(Name("totalDays"), total(86400000.0))
        .function(Name("days"), part([](const TimeSpan& s) { return s.days(); }))
        .function(Name("hours"), part([](const TimeSpan& s) { return int64_t(s.hours()); }))
        .function(Name("minutes"), part([](const TimeSpan& s) { return int64_t(s.minutes()); }))
        .function(Name("seconds"), part([](const TimeSpan& s) { return int64_t(s.seconds()); }))
        .function(Name("milliseconds"), part([](const TimeSpan& s) { return int64_t(s.milliseconds()); }))
        .function(Name("toString"), [&interp, span](const Args&) { return interp.makeString(span->toString()); })
        .value();
}

Value makeDateTime(Interpreter& interp, const DateTime& value) {
    auto date = std::make_shared<const DateTime>(value);
    auto field = [date](int (DateTime::*read)() const) {
        return [date, read](const Args&) { return Value::fromInt(((*date).*read)()); };
    };
    auto text = [&interp, date](std::string (DateTime::*write)() const) {
        return [&interp, date, write](const Args&) { return interp.makeString(((*date).*write)()); };
    };
    auto shifted = [&interp, date](DateTime (DateTime::*add)(double) const) {
        return [&interp, date, add](const Args& args) {
            return makeDateTime(interp, ((*date).*add)(StrictArgs::number(args, 0).value_or(0.0)));
        };
    };
    auto calendarShift = [&interp, date](DateTime (DateTime::*add)(int) const) {
        return [&interp, date, add](const Args& args) { return makeDateTime(interp, ((*date).*add)(int32Or0(args, 0))); };
    };
    auto compare = [&interp, date](bool (*holds)(int64_t, int64_t)) {
        return [&interp, date, holds](const Args& args) {
            auto other = dateTimeArgument(interp, args, 0);
            return Value::fromBool(other && holds(date->milliseconds(), *other));
        };
    };
    auto sameDay = [&interp, date](DateTime (DateTime::*bound)() const) {
        return [&interp, date, bound](const Args&) { return makeDateTime(interp, ((*date).*bound)()); };
    };
    return ObjectBuilder(interp, Name("DateTime"))
        .function(Name("year"), field(&DateTime::year))
        .function(Name("month"), field(&DateTime::month))
        .function(Name("day"), field(&DateTime::day))
        .function(Name("hour"), field(&DateTime::hour))
        .function(Name("minute"), field(&DateTime::minute))
        .function(Name("second"), field(&DateTime::second))
        .function(Name("millisecond"), field(&DateTime::millisecond))
        .function(Name("dayOfWeek"), field(&DateTime::dayOfWeek))
        .function(Name("dayOfYear"), field(&DateTime::dayOfYear))
        .function(Name("timestamp"), [date](const Args&) { return Value::fromInt(date->milliseconds() / 1000); })
        .function(Name("timestampMs"), [date](const Args&) { return Value::fromInt(date->milliseconds()); })
        .function(Name("toISOString"), text(&DateTime::toISOString))
        .function(Name("toString"), text(&DateTime::toString))
        .function(Name("format"), [&interp, date](const Args& args) {
            return interp.makeString(args.empty() ? date->toString() : date->format(NativeArgs::text(args, 0)));
        })
        .function(Name("addDays"), shifted(&DateTime::addDays))
        .function(Name("addHours"), shifted(&DateTime::addHours))
        .function(Name("addMinutes"), shifted(&DateTime::addMinutes))
        .function(Name("addSeconds"), shifted(&DateTime::addSeconds))
        .function(Name("addMonths"), calendarShift(&DateTime::addMonths))
        .function(Name("addYears"), calendarShift(&DateTime::addYears))
        .function(Name("diff"), [&interp, date](const Args& args) {
            auto other = dateTimeArgument(interp, args, 0);
            if (!other) return Value::fromFloat(0.0);
            std::string unit = args.size() > 1 ? args[1].asString() : std::string("seconds");
            return Value::fromFloat(date->diff(DateTime(*other, false), unit));
        })
        .function(Name("diffSpan"), [&interp, date](const Args& args) {
            auto other = dateTimeArgument(interp, args, 0);
            return makeTimeSpan(interp, other ? date->diffSpan(DateTime(*other, false)) : TimeSpan(0));
        })
        .function(Name("isBefore"), compare([](int64_t a, int64_t b) { return a < b; }))
        .function(Name("isAfter"), compare([](int64_t a, int64_t b) { return a > b; }))
        .function(Name("isEqual"), compare([](int64_t a, int64_t b) { return a == b; }))
        .function(Name("startOfDay"), sameDay(&DateTime::startOfDay))
        .function(Name("endOfDay"), sameDay(&DateTime::endOfDay))
        .value();
}

void initDateTimeModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("datetime"))
        .function(Name("now"), [&interp](const Args&) { return makeDateTime(interp, DateTime::now()); })
        .function(Name("utcNow"), [&interp](const Args&) { return makeDateTime(interp, DateTime::utcNow()); })
        .function(Name("today"), [&interp](const Args&) { return makeDateTime(interp, DateTime::today()); })
        .function(Name("of"), [&interp](const Args& args) {
            if (args.size() < 3) return makeDateTime(interp, DateTime());
            return makeDateTime(interp, DateTime::of(int32Or0(args, 0), int32Or0(args, 1), int32Or0(args, 2),
                                                     int32Or0(args, 3), int32Or0(args, 4), int32Or0(args, 5),
                                                     int32Or0(args, 6)));
        })
        .function(Name("fromTimestamp"), [&interp](const Args& args) {
            return makeDateTime(interp, DateTime::fromTimestamp(StrictArgs::integer(args, 0).value_or(0)));
        })
        .function(Name("fromTimestampMs"), [&interp](const Args& args) {
            return makeDateTime(interp, DateTime::fromTimestampMs(StrictArgs::integer(args, 0).value_or(0)));
        })
        .function(Name("parse"), [&interp](const Args& args) {
            if (args.empty()) return makeDateTime(interp, DateTime::now());
            // Text that is no date is null, like the library's other failed reads.
            auto parsed = DateTime::parse(NativeArgs::text(args, 0), NativeArgs::text(args, 1));
            return parsed ? makeDateTime(interp, *parsed) : Value();
        })
        .function(Name("isLeapYear"), [](const Args& args) {
            auto year = StrictArgs::int32(args, 0);
            return Value::fromBool(year && DateTime::isLeapYear(*year));
        })
        .function(Name("daysInMonth"), [](const Args& args) {
            if (args.size() < 2) return Value::fromInt(0);
            return Value::fromInt(DateTime::daysInMonth(int32Or0(args, 0), int32Or0(args, 1)));
        })
        .function(Name("duration"), [&interp](const Args& args) {
            return makeTimeSpan(interp, TimeSpan(int32Or0(args, 0), int32Or0(args, 1), int32Or0(args, 2),
                                                 int32Or0(args, 3), 0));
        })
        .publish();
}

} // namespace vesk
