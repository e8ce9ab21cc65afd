// The datetime module and the script objects "DateTime" and "TimeSpan".
#include "stdlib/system/bindings/DateTimeModule.h"

#include <cstring>
#include <memory>
#include <optional>

#include "runtime/native/DeferredMethods.h"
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

namespace {

// The methods of a TimeSpan, in the order its object lists them.
void makeTimeSpanMethods(Interpreter& interp, const void* state, std::vector<NativeBody>& bodies) {
    TimeSpan value;
    std::memcpy(&value, state, sizeof value);
    auto span = std::make_shared<const TimeSpan>(value);
    auto total = [span](double unit) {
        return [span, unit](const Args&) { return Value::fromFloat(double(span->totalMilliseconds()) / unit); };
    };
    auto part = [span](int64_t (*read)(const TimeSpan&)) {
        return [span, read](const Args&) { return Value::fromInt(read(*span)); };
    };
    bodies = {
        total(1000.0),
        total(60000.0),
        total(3600000.0),
        total(86400000.0),
        part([](const TimeSpan& s) { return s.days(); }),
        part([](const TimeSpan& s) { return int64_t(s.hours()); }),
        part([](const TimeSpan& s) { return int64_t(s.minutes()); }),
        part([](const TimeSpan& s) { return int64_t(s.seconds()); }),
        part([](const TimeSpan& s) { return int64_t(s.milliseconds()); }),
        [&interp, span](const Args&) { return interp.makeString(span->toString()); },
    };
}

// The methods of a DateTime, in the order its object lists them.
void makeDateTimeMethods(Interpreter& interp, const void* state, std::vector<NativeBody>& bodies) {
    DateTime value;
    std::memcpy(&value, state, sizeof value);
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
    bodies = {
        field(&DateTime::year),
        field(&DateTime::month),
        field(&DateTime::day),
        field(&DateTime::hour),
        field(&DateTime::minute),
        field(&DateTime::second),
        field(&DateTime::millisecond),
        field(&DateTime::dayOfWeek),
        field(&DateTime::dayOfYear),
        [date](const Args&) { return Value::fromInt(date->milliseconds() / 1000); },
        [date](const Args&) { return Value::fromInt(date->milliseconds()); },
        text(&DateTime::toISOString),
        text(&DateTime::toString),
        [&interp, date](const Args& args) {
            return interp.makeString(args.empty() ? date->toString() : date->format(NativeArgs::text(args, 0)));
        },
        shifted(&DateTime::addDays),
        shifted(&DateTime::addHours),
        shifted(&DateTime::addMinutes),
        shifted(&DateTime::addSeconds),
        calendarShift(&DateTime::addMonths),
        calendarShift(&DateTime::addYears),
        [&interp, date](const Args& args) {
            auto other = dateTimeArgument(interp, args, 0);
            if (!other) return Value::fromFloat(0.0);
            std::string unit = args.size() > 1 ? args[1].asString() : std::string("seconds");
            return Value::fromFloat(date->diff(DateTime(*other, false), unit));
        },
        [&interp, date](const Args& args) {
            auto other = dateTimeArgument(interp, args, 0);
            return makeTimeSpan(interp, other ? date->diffSpan(DateTime(*other, false)) : TimeSpan(0));
        },
        compare([](int64_t a, int64_t b) { return a < b; }),
        compare([](int64_t a, int64_t b) { return a > b; }),
        compare([](int64_t a, int64_t b) { return a == b; }),
        sameDay(&DateTime::startOfDay),
        sameDay(&DateTime::endOfDay),
    };
}

DeferredMethods& timeSpanObjects() {
    static DeferredMethods objects(Name("TimeSpan"), {"totalSeconds", "totalMinutes", "totalHours", "totalDays", "days", "hours",
                                    "minutes", "seconds", "milliseconds", "toString"},
                                   makeTimeSpanMethods);
    return objects;
}

DeferredMethods& dateTimeObjects() {
    static DeferredMethods objects(Name("DateTime"), {"year", "month", "day", "hour", "minute", "second", "millisecond", "dayOfWeek",
                                    "dayOfYear", "timestamp", "timestampMs", "toISOString", "toString", "format",
                                    "addDays", "addHours", "addMinutes", "addSeconds", "addMonths", "addYears", "diff",
                                    "diffSpan", "isBefore", "isAfter", "isEqual", "startOfDay", "endOfDay"},
                                   makeDateTimeMethods);
    return objects;
}

} // namespace

// Made with their methods left for later: most dates in a loop are read once or passed on.
Value makeTimeSpan(Interpreter& interp, const TimeSpan& value) {
    return timeSpanObjects().make(interp, value);
}

Value makeDateTime(Interpreter& interp, const DateTime& value) {
    return dateTimeObjects().make(interp, value);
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
