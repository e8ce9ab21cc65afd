#pragma once

// The string methods, one body each, shared by the general dispatch (applyStringMethod) and by
// the call sites that chose their method once (TextMethodCalls.cpp): each site instantiates the
// body of its own method inline, with no dispatch on the method per call.
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/StringMethods.h"

namespace vesk {

namespace textargs {

inline int64_t integerArgument(ValueSpan args, size_t i, int64_t fallback) {
    if (i >= args.size()) return fallback;
    Value v = args[i];
    if (v.tag == ValueType::Int) [[likely]] return v.integer;
    switch (v.tag) {
    case ValueType::Bool: return v.boolean ? 1 : 0;
    case ValueType::Float: return v.number >= -9.2e18 && v.number <= 9.2e18 ? int64_t(v.number) : 0;
    default: return 0;
    }
}

[[gnu::always_inline]] inline std::string_view textArgument(ValueSpan args, size_t i) {
    return i < args.size() ? textOf(args[i]) : std::string_view();
}

} // namespace textargs

// The text is read in place: the receiver and the arguments are kept reachable by the caller,
// and the collector moves nothing, so the views stay good while results are made.
template <StringMethod M>
[[gnu::always_inline]] inline Value Interpreter::applyTextMethod(Value receiver, ValueSpan args) {
    using namespace textargs;
    std::string_view s = textOf(receiver);
    if constexpr (M == StringMethod::Length) {
        return Value::fromInt(int64_t(s.size()));
    } else if constexpr (M == StringMethod::Contains) {
        std::string_view needle = textArgument(args, 0);
        return Value::fromBool(needle.empty() || StringMethods::find(s, needle) != std::string_view::npos);
    } else if constexpr (M == StringMethod::StartsWith) {
        return Value::fromBool(StringMethods::startsWith(s, textArgument(args, 0)));
    } else if constexpr (M == StringMethod::EndsWith) {
        return Value::fromBool(StringMethods::endsWith(s, textArgument(args, 0)));
    } else if constexpr (M == StringMethod::Substring) {
        return partOf(receiver, s,
                      StringMethods::substring(s, integerArgument(args, 0, 0), integerArgument(args, 1, int64_t(s.size()))));
    } else if constexpr (M == StringMethod::Replace) {
        return replaceText(receiver, textArgument(args, 0), textArgument(args, 1));
    } else if constexpr (M == StringMethod::Split) {
        return splitToArray(s, args.empty() ? std::string_view(" ") : textArgument(args, 0));
    } else if constexpr (M == StringMethod::Trim) {
        return partOf(receiver, s, StringMethods::trim(s));
    } else if constexpr (M == StringMethod::Upper) {
        return Value(collector.allocateWritten(s.size(), [&](char* out) { StringMethods::upperInto(out, s); }));
    } else if constexpr (M == StringMethod::Lower) {
        return Value(collector.allocateWritten(s.size(), [&](char* out) { StringMethods::lowerInto(out, s); }));
    } else {
        return Value();
    }
}

} // namespace vesk
