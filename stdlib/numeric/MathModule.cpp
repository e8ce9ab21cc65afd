// The math module: present from start-up and rebuilt by every `use math`.
#include "stdlib/numeric/MathModule.h"

#include "runtime/builtins/NumberArguments.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/native/ObjectBuilder.h"

#include <cmath>

namespace vesk {

namespace {

using Args = std::vector<Value>;

// One-argument functions of a double; no argument gives 0.0.
template <double (*F)(double)> Value unary(const Args& args) {
    // The result is a float even when the argument is an int or the function rounds to a whole
    // number.
    return args.empty() ? Value::fromFloat(0.0) : Value::fromFloat(F(NativeArgs::number(args, 0)));
}

Value absolute(const Args& args) {
    if (args.empty()) return Value::fromFloat(0.0);
    if (args[0].isInt()) {
        // Negating in unsigned arithmetic avoids signed overflow for the smallest int64_t, which
        // wraps back to itself: the result for -2^63 is -2^63.
        uint64_t bits = uint64_t(args[0].integer);
        return Value::fromInt(args[0].integer < 0 ? int64_t(0 - bits) : args[0].integer);
    }
    return Value::fromFloat(std::fabs(NativeArgs::number(args, 0)));
}

// Shared by min and max. A single argument comes back as it is, type included, and arguments after
// the second are not looked at.
Value extreme(const Args& args, bool wantMax) {
    if (args.empty()) return Value::fromFloat(0.0);
    if (args.size() == 1) return args[0];
    const Value &a = args[0], &b = args[1];
    // Two ints are compared as ints and the result stays an int; as doubles, 2^53 and 2^53 + 1
    // would look equal.
    if (a.isInt() && b.isInt()) {
        bool takeB = wantMax ? b.integer >= a.integer : b.integer <= a.integer;
        return takeB ? b : a;
    }
    double x = NativeArgs::number(args, 0), y = NativeArgs::number(args, 1);
    // Only a strict win takes y, so ties keep x. Comparisons with NaN are false, so the first
    // operand is then returned: with wantMax, (NaN, 1) gives NaN and (1, NaN) gives 1. A mixed
    // pair such as 2 and 1.5 gives the float 2.0.
    bool takeB = wantMax ? y > x : y < x;
    return Value::fromFloat(takeB ? y : x);
}

// These wrappers have one signature each, as the template argument of `unary` needs, whereas the
// std functions are overloaded.
double sqrtOf(double x) { return std::sqrt(x); }
double logOf(double x) { return std::log(x); }
double expOf(double x) { return std::exp(x); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double floorOf(double x) { return std::floor(x); }
double ceilOf(double x) { return std::ceil(x); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundOf(double x) { return std::round(x); }

} // namespace

void initMathModule(Interpreter& interp) {
    ObjectBuilder(interp, "math")
        .function("sqrt", unary<sqrtOf>)
        .function("abs",
                  [&interp](const Args& args) {
                      // When the argument check fails the script gets an empty Value and
                      // `absolute` does not run.
                      return numbersGiven(interp, "math.abs", args, 1) ? absolute(args) : Value();
                  })
        .function("min",
                  [&interp](const Args& args) {
                      return numbersGiven(interp, "math.min", args, 2) ? extreme(args, false) : Value();
                  })
        .function("max",
                  [&interp](const Args& args) {
                      return numbersGiven(interp, "math.max", args, 2) ? extreme(args, true) : Value();
                  })
        .function("log", unary<logOf>)
        .function("exp", unary<expOf>)
        .function("sin", unary<sinOf>)
        .function("cos", unary<cosOf>)
        .function("tan", unary<tanOf>)
        .function("floor", unary<floorOf>)
        .function("ceil", unary<ceilOf>)
        .function("round", unary<roundOf>)
        .function("pow", [](const Args& args) {
            if (args.size() < 2) return Value::fromFloat(0.0);
            return Value::fromFloat(std::pow(NativeArgs::number(args, 0), NativeArgs::number(args, 1)));
        })
        .publish();
}

} // namespace vesk
