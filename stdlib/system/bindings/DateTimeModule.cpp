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

// Turns an argument for which StrictArgs gives no value into 0, so the callers below need no error
// path of their own.
int32_t int32Or0(const Args& args, size_t i) { return StrictArgs::int32(args, i).value_or(0); }

// Declared ahead because the two depend on each other: dateTimeArgument asks this table for a
// date's state, and the table's own entries call dateTimeArgument.
MethodsOf<DateTime>& dateTimeObjects();

// Any class instance whose "timestampMs" field holds a native function counts as a date-time:
// its milliseconds are what that function answers, when the answer is an Int. A date whose
// methods are still shared answers its own milliseconds, so it is read with no call.
std::optional<int64_t> dateTimeArgument(Interpreter& interp, const Args& args, size_t i) {
    // No value here is not an error: the comparisons turn it into false, diff into 0.0 and
    // diffSpan into an empty span.
    if (i >= args.size()) return std::nullopt;
    if (const DateTime* date = dateTimeObjects().stateOf(args[i])) return date->milliseconds();
    auto* instance = args[i].as<ClassInstanceObject>();
    if (!instance) return std::nullopt;
    Value method = instance->getField(Name("timestampMs"));
    // The kind is checked before the call, so a field that is missing, or holds a number or some
    // other sort of function, ends here without running anything.
    if (!method.isObject() || !method.object || method.object->kind != GcKind::NativeFunction) return std::nullopt;
    Value answer = native::callFunction(interp, method, nullptr, 0, SourceLocation());
    if (answer.tag != ValueType::Int) return std::nullopt;
    return answer.integer;
}

using DateMethod = MethodsOf<DateTime>::Method;
using SpanMethod = MethodsOf<TimeSpan>::Method;

// The method forms shared by several names: each instantiation is one method.
template <int (DateTime::*read)() const> Value dateField(Interpreter&, const DateTime& date, const Args&) {
    // The getter is a template argument, so each table entry gets a plain function of its own and
    // needs no captured state.
    return Value::fromInt((date.*read)());
}
template <std::string (DateTime::*write)() const> Value dateText(Interpreter& interp, const DateTime& date, const Args&) {
    return native::makeString(interp, (date.*write)());
}
// Takes a fractional amount, so addDays accepts 1.5. The date is const and the result is a new
// object; without a usable number the shift is by 0.0.
template <DateTime (DateTime::*add)(double) const> Value shifted(Interpreter& interp, const DateTime& date, const Args& args) {
    return makeDateTime(interp, (date.*add)(StrictArgs::number(args, 0).value_or(0.0)));
}
// Takes a 32-bit whole number, unlike shifted, because months and years have no fixed length that
// a fraction could scale.
template <DateTime (DateTime::*add)(int) const> Value calendarShift(Interpreter& interp, const DateTime& date, const Args& args) {
    return makeDateTime(interp, (date.*add)(int32Or0(args, 0)));
}
template <DateTime (DateTime::*bound)() const> Value sameDay(Interpreter& interp, const DateTime& date, const Args&) {
    return makeDateTime(interp, (date.*bound)());
}
// Compares the milliseconds alone. Without a usable date the answer is false for all three
// comparisons, so a false isBefore does not prove that the date is equal or later.
template <bool (*holds)(int64_t, int64_t)> Value compared(Interpreter& interp, const DateTime& date, const Args& args) {
    auto other = dateTimeArgument(interp, args, 0);
    return Value::fromBool(other && holds(date.milliseconds(), *other));
}
// These are template arguments of compared: a is the date the method was called on, b the one
// passed in.
bool less(int64_t a, int64_t b) { return a < b; }
bool greater(int64_t a, int64_t b) { return a > b; }
bool equal(int64_t a, int64_t b) { return a == b; }

// Divides as doubles to keep the fraction: 5,400,000 ms with a unit of 3,600,000 gives 1.5 hours,
// where the hours part of the same span is 1.
template <int64_t unit> Value spanTotal(Interpreter&, const TimeSpan& span, const Args&) {
    return Value::fromFloat(double(span.totalMilliseconds()) / double(unit));
}
// The parameter is auto because days returns 64 bits and the other parts return int; both become a
// 64-bit script integer. A span of -90 minutes answers -1 for hours and -30 for minutes.
template <auto read> Value spanPart(Interpreter&, const TimeSpan& span, const Args&) {
    return Value::fromInt(int64_t((span.*read)()));
}

// The table is built on the first call and shared by every span after that. The total methods give
// floats, the part methods integers.
MethodsOf<TimeSpan>& timeSpanObjects() {
    static MethodsOf<TimeSpan> objects(
        Name("TimeSpan"),
        {
            {"totalSeconds", spanTotal<1000>},
            {"totalMinutes", spanTotal<60000>},
            {"totalHours", spanTotal<3600000>},
            {"totalDays", spanTotal<86400000>},
            {"days", spanPart<&TimeSpan::days>},
            {"hours", spanPart<&TimeSpan::hours>},
            {"minutes", spanPart<&TimeSpan::minutes>},
            {"seconds", spanPart<&TimeSpan::seconds>},
            {"milliseconds", spanPart<&TimeSpan::milliseconds>},
            {"toString", [](Interpreter& interp, const TimeSpan& span, const Args&) { return native::makeString(interp, span.toString()); }},
        });
    return objects;
}

// Built once, on the first call. Keep the name "timestampMs": dateTimeArgument looks that field up
// on instances whose state it cannot read directly. The "timestamp" entry divides whole numbers
// and so truncates toward zero: 1500 ms gives 1 and -1500 ms gives -1.
MethodsOf<DateTime>& dateTimeObjects() {
    static MethodsOf<DateTime> objects(
        Name("DateTime"),
        {
            {"year", dateField<&DateTime::year>},
            {"month", dateField<&DateTime::month>},
            {"day", dateField<&DateTime::day>},
            {"hour", dateField<&DateTime::hour>},
            {"minute", dateField<&DateTime::minute>},
            {"second", dateField<&DateTime::second>},
            {"millisecond", dateField<&DateTime::millisecond>},
            {"dayOfWeek", dateField<&DateTime::dayOfWeek>},
            {"dayOfYear", dateField<&DateTime::dayOfYear>},
            {"timestamp", [](Interpreter&, const DateTime& date, const Args&) { return Value::fromInt(date.milliseconds() / 1000); }},
            {"timestampMs", [](Interpreter&, const DateTime& date, const Args&) { return Value::fromInt(date.milliseconds()); }},
            {"toISOString", dateText<&DateTime::toISOString>},
            {"toString", dateText<&DateTime::toString>},
            {"format",
             [](Interpreter& interp, const DateTime& date, const Args& args) {
                 // Without a pattern, format gives the same text as toString.
                 return native::makeString(interp, args.empty() ? date.toString() : date.format(NativeArgs::text(args, 0)));
             }},
            {"addDays", shifted<&DateTime::addDays>},
            {"addHours", shifted<&DateTime::addHours>},
            {"addMinutes", shifted<&DateTime::addMinutes>},
            {"addSeconds", shifted<&DateTime::addSeconds>},
            {"addMonths", calendarShift<&DateTime::addMonths>},
            {"addYears", calendarShift<&DateTime::addYears>},
            {"diff",
             [](Interpreter& interp, const DateTime& date, const Args& args) {
                 auto other = dateTimeArgument(interp, args, 0);
                 if (!other) return Value::fromFloat(0.0);
                 // The unit is optional and defaults to seconds; its text goes to DateTime::diff
                 // as the script gave it.
                 std::string unit = args.size() > 1 ? args[1].asString() : std::string("seconds");
                 // The other date is rebuilt from its milliseconds, so a foreign instance that
                 // merely answers timestampMs works as well as a DateTime.
                 return Value::fromFloat(date.diff(DateTime(*other, false), unit));
             }},
            {"diffSpan",
             [](Interpreter& interp, const DateTime& date, const Args& args) {
                 auto other = dateTimeArgument(interp, args, 0);
                 return makeTimeSpan(interp, other ? date.diffSpan(DateTime(*other, false)) : TimeSpan(0));
             }},
            {"isBefore", compared<less>},
            {"isAfter", compared<greater>},
            {"isEqual", compared<equal>},
            {"startOfDay", sameDay<&DateTime::startOfDay>},
            {"endOfDay", sameDay<&DateTime::endOfDay>},
        });
    return objects;
}

} // namespace

// Made with their methods left for later: most dates in a loop are read once or passed on.
Value makeTimeSpan(Interpreter& interp, const TimeSpan& value) {
    return timeSpanObjects().make(interp, value);
}

Value makeDateTime(Interpreter& interp, const DateTime& value) {
    // Uses the same table that dateTimeArgument questions through stateOf, which is what lets a
    // date made here be read without a call.
    return dateTimeObjects().make(interp, value);
}

// The functions that make objects capture the interpreter by reference, so it must outlive the
// published module.
void initDateTimeModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("datetime"))
        .function(Name("now"), [&interp](const Args&) { return makeDateTime(interp, DateTime::now()); })
        .function(Name("utcNow"), [&interp](const Args&) { return makeDateTime(interp, DateTime::utcNow()); })
        .function(Name("today"), [&interp](const Args&) { return makeDateTime(interp, DateTime::today()); })
        .function(Name("of"), [&interp](const Args& args) {
            // Year, month and day are required together: with fewer than three arguments the
            // script gets a default DateTime, not an error. The four time fields after them may be
            // left out.
            if (args.size() < 3) return makeDateTime(interp, DateTime());
            return makeDateTime(interp, DateTime::of(int32Or0(args, 0), int32Or0(args, 1), int32Or0(args, 2),
                                                     int32Or0(args, 3), int32Or0(args, 4), int32Or0(args, 5),
                                                     int32Or0(args, 6)));
        })
        .function(Name("fromTimestamp"), [&interp](const Args& args) {
            // An argument that gives no integer counts as timestamp 0, so the result is still a
            // date and not null.
            return makeDateTime(interp, DateTime::fromTimestamp(StrictArgs::integer(args, 0).value_or(0)));
        })
        .function(Name("fromTimestampMs"), [&interp](const Args& args) {
            return makeDateTime(interp, DateTime::fromTimestampMs(StrictArgs::integer(args, 0).value_or(0)));
        })
        .function(Name("parse"), [&interp](const Args& args) {
            // No argument at all means the current time, whereas text that cannot be parsed gives
            // null below.
            if (args.empty()) return makeDateTime(interp, DateTime::now());
            // Text that is no date is null, like the library's other failed reads.
            auto parsed = DateTime::parse(NativeArgs::text(args, 0), NativeArgs::text(args, 1));
            return parsed ? makeDateTime(interp, *parsed) : Value();
        })
        .function(Name("isLeapYear"), [](const Args& args) {
            auto year = StrictArgs::int32(args, 0);
            // Tests the optional itself instead of using int32Or0, so an unusable argument answers
            // false and is not judged as year 0.
            return Value::fromBool(year && DateTime::isLeapYear(*year));
        })
        .function(Name("daysInMonth"), [](const Args& args) {
            // A real month has at least 28 days, so 0 cannot be mistaken for an answer.
            if (args.size() < 2) return Value::fromInt(0);
            return Value::fromInt(DateTime::daysInMonth(int32Or0(args, 0), int32Or0(args, 1)));
        })
        .function(Name("duration"), [&interp](const Args& args) {
            // The milliseconds are fixed at 0, so a script states whole seconds at the finest. For
            // example, duration(1, 2, 30, 0) adds 86,400,000, 7,200,000 and 1,800,000 to
            // 95,400,000 ms, which prints as "1d 02:30:00".
            return makeTimeSpan(interp, TimeSpan(int32Or0(args, 0), int32Or0(args, 1), int32Or0(args, 2),
                                                 int32Or0(args, 3), 0));
        })
        .publish();
}

} // namespace vesk
