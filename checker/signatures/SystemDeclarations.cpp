/*
 * Enters script-visible signatures for files, time, the operating system and processes into the
 * type checker; nothing here performs an operation. Each declare function asks the checker for a
 * class type, fills it with function types and stores it as a Module symbol in the scope current
 * at the call. Where a module hands out objects, their classes are built and registered first,
 * because the module's signatures hold pointers to those types. The number closing a withOptional
 * call is how many leading parameters must be given.
 */
#include "checker/signatures/SystemDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {

namespace {

// A module gets a symbol in the current scope and no entry in namedTypes. The pointer is taken by
// value and moved on, so a caller that moves its own in must have added every method beforehand.
void defineModule(TypeChecker& checker, const std::string& name, std::shared_ptr<ClassType> module,
                  const SourceLocation& location) {
    checker.currentScope->define(Symbol(SymbolKind::Module, name, std::move(module), location));
}

// Registers a class twice under one name: in namedTypes, where assignment replaces an earlier
// entry of that name, and as a Class symbol in the current scope. The pointer is only borrowed, so
// callers go on using it in later signatures.
void defineClass(TypeChecker& checker, const std::shared_ptr<ClassType>& type, const SourceLocation& location) {
    checker.namedTypes[type->name] = type;
    checker.currentScope->define(Symbol(SymbolKind::Class, type->name, type, location));
}

} // namespace

void declareFileSystemModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& b = Type::Boolean();
    auto module = checker.makeClassType("filesystem");
    module->addMethod("read", Type::makeFunction(s, {s}));
    // The short and the long spelling are separate entries with equal signatures, so a change to
    // one has to be repeated for the other; the same holds for write and writeFile.
    module->addMethod("readFile", Type::makeFunction(s, {s}));
    module->addMethod("write", Type::makeFunction(b, {s, s}));
    module->addMethod("writeFile", Type::makeFunction(b, {s, s}));
    for (const char* name : {"exists", "fileExists", "remove", "deleteFile"})
        module->addMethod(name, Type::makeFunction(b, {s}));
    defineModule(checker, "filesystem", std::move(module), location);
}

void declareTimeModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& i = Type::Int();
    const auto& s = Type::String();
    auto module = checker.makeClassType("time");
    for (const char* name : {"now", "nowSeconds", "nowMicro", "nowNano", "ticks"})
        module->addMethod(name, Type::makeFunction(i, {}));
    // A left-out start counts from 0, a left-out moment is now, a left-out pattern the default
    // one, and a date's left-out parts are those of 1970-01-01 00:00:00.
    module->addMethod("elapsed", FunctionType::withOptional(i, {i}, 0));
    // Arguments are positional: format(), format(moment) and format(moment, pattern) fit. A
    // pattern alone would land in the Int slot, so it needs a moment before it.
    module->addMethod("format", FunctionType::withOptional(s, {i, s}, 0));
    module->addMethod("iso", Type::makeFunction(s, {}));
    module->addMethod("localString", Type::makeFunction(s, {}));
    for (const char* name : {"year", "month", "day", "hour", "minute", "second", "dayOfWeek", "dayOfYear"})
        module->addMethod(name, FunctionType::withOptional(i, {i}, 0));
    // Zero to six Ints fit, filled from the left: date(2024, 2) gives the first two and leaves
    // four to their defaults.
    module->addMethod("date", FunctionType::withOptional(i, {i, i, i, i, i, i}, 0));
    module->addMethod("isLeapYear", Type::makeFunction(Type::Boolean(), {i}));
    module->addMethod("daysInMonth", Type::makeFunction(i, {i, i}));
    module->addMethod("timeZoneOffset", Type::makeFunction(i, {}));
    module->addMethod("sleep", Type::makeFunction(Type::Void(), {i}));
    module->addMethod("sleepSeconds", Type::makeFunction(Type::Void(), {Type::Float()}));
    // The parameter is Any, so this signature places no demand on what the measured value accepts
    // or returns.
    module->addMethod("measure", Type::makeFunction(i, {Type::Any()}));
    defineModule(checker, "time", std::move(module), location);
}

void declareDateTimeModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& i = Type::Int();
    const auto& f = Type::Float();
    const auto& s = Type::String();
    const auto& b = Type::Boolean();

    // TimeSpan comes before DateTime because diffSpan below, and duration in the module, name it
    // as their result.
    auto span = checker.makeClassType("TimeSpan");
    span->membersKnown = true;
    for (const char* name : {"totalSeconds", "totalMinutes", "totalHours", "totalDays"})
        span->addMethod(name, Type::makeFunction(f, {}));
    for (const char* name : {"days", "hours", "minutes", "seconds", "milliseconds"})
        span->addMethod(name, Type::makeFunction(i, {}));
    span->addMethod("toString", Type::makeFunction(s, {}));
    defineClass(checker, span, location);

    auto date = checker.makeClassType("DateTime");
    // Set on both classes of this module, while the module objects leave the flag as makeClassType
    // made it.
    date->membersKnown = true;
    for (const char* name : {"year", "month", "day", "hour", "minute", "second", "millisecond", "dayOfWeek",
                             "dayOfYear", "timestamp", "timestampMs"})
        date->addMethod(name, Type::makeFunction(i, {}));
    date->addMethod("toISOString", Type::makeFunction(s, {}));
    date->addMethod("toString", Type::makeFunction(s, {}));
    date->addMethod("format", FunctionType::withOptional(s, {s}, 0));
    // The class under construction is its own result type, so calls can be chained, as in
    // addDays(1.5).addHours(2). These amounts are Float; months and years below take Int, so a
    // fraction belongs only here.
    for (const char* name : {"addDays", "addHours", "addMinutes", "addSeconds"})
        date->addMethod(name, Type::makeFunction(date, {f}));
    date->addMethod("addMonths", Type::makeFunction(date, {i}));
    date->addMethod("addYears", Type::makeFunction(date, {i}));
    // The other date is required and the String after it is optional. The result is a plain Float,
    // whereas diffSpan returns a TimeSpan with methods of its own.
    date->addMethod("diff", FunctionType::withOptional(f, {date, s}, 1));
    date->addMethod("diffSpan", Type::makeFunction(span, {date}));
    for (const char* name : {"isBefore", "isAfter", "isEqual"}) date->addMethod(name, Type::makeFunction(b, {date}));
    date->addMethod("startOfDay", Type::makeFunction(date, {}));
    date->addMethod("endOfDay", Type::makeFunction(date, {}));
    defineClass(checker, date, location);

    // The module's own functions are the entry points that yield the two classes: now, of, parse
    // and the timestamp readers give a DateTime, duration gives a TimeSpan.
    auto module = checker.makeClassType("datetime");
    for (const char* name : {"now", "utcNow", "today"}) module->addMethod(name, Type::makeFunction(date, {}));
    // The time of day and a span's parts are 0 when left out; a text is parsed by its own shape
    // when no format is given.
    module->addMethod("of", FunctionType::withOptional(date, {i, i, i, i, i, i, i}, 3));
    module->addMethod("fromTimestamp", Type::makeFunction(date, {i}));
    module->addMethod("fromTimestampMs", Type::makeFunction(date, {i}));
    module->addMethod("parse", FunctionType::withOptional(date, {s, s}, 1));
    module->addMethod("isLeapYear", Type::makeFunction(b, {i}));
    module->addMethod("daysInMonth", Type::makeFunction(i, {i, i}));
    // Up to four Ints, matched from the left: duration(1, 2) sets the first two parts and leaves
    // the last two at 0.
    module->addMethod("duration", FunctionType::withOptional(span, {i, i, i, i}, 0));
    defineModule(checker, "datetime", std::move(module), location);
}

void declareOSModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    auto module = checker.makeClassType("os");
    for (const char* name : {"name", "architecture", "hostname", "currentDirectory", "homeDirectory"})
        module->addMethod(name, Type::makeFunction(s, {}));
    module->addMethod("getEnv", Type::makeFunction(s, {s}));
    // Both Strings are required and the result is Void, so a script gets no value back to test.
    module->addMethod("setEnv", Type::makeFunction(Type::Void(), {s, s}));
    defineModule(checker, "os", std::move(module), location);
}

void declareProcessModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& i = Type::Int();
    const auto& s = Type::String();
    auto module = checker.makeClassType("process");
    module->addMethod("execute", Type::makeFunction(i, {s}));
    module->addMethod("spawn", Type::makeFunction(i, {s}));
    module->addMethod("exit", FunctionType::withOptional(Type::Void(), {i}, 0)); // status 0 when left out
    module->addMethod("pid", Type::makeFunction(i, {}));
    // Takes no parameters and yields an array type built over String, so an element read from the
    // result is checked as a String.
    module->addMethod("arguments", Type::makeFunction(Type::makeArray(s), {}));
    defineModule(checker, "process", std::move(module), location);
}

} // namespace vesk
