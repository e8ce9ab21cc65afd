// The statistics module: the functions of stdlib::Statistics over script arrays of numbers.
#include "runtime/native/ObjectBuilder.h"
#include "runtime/objects/ScriptTypeName.h"
#include "stdlib/numeric/Statistics.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericModules.h"

namespace vesk {

using stdlib::Statistics;
using Args = std::vector<Value>;
using List = std::vector<double>;

namespace {

// The data list in argument i as doubles (empty when it is no array). An element that is not
// an int or a float is a script error naming the function, its index and its kind: counting
// it as 0 would give a wrong answer without a word.
List dataList(Interpreter& interp, const char* function, const Args& args, size_t i) {
    // A missing argument and a value that is no array are treated alike: the statistic then
    // receives an empty list, and its own rule for empty data decides the result.
    auto* array = i < args.size() ? args[i].as<ArrayObject>() : nullptr;
    if (!array) return List();
    List data;
    data.reserve(array->elements.size());
    // The position is counted because the error reports it, from zero: in [1, "a"] the offending
    // element is number 1.
    for (size_t at = 0; at < array->elements.size(); ++at) {
        const Value& element = array->elements[at];
        // A double holds whole numbers exactly only up to 2^53, so larger Ints may be rounded
        // here.
        if (element.tag == ValueType::Int) data.push_back(double(element.integer));
        else if (element.tag == ValueType::Float) data.push_back(element.number);
        else
            native::throwError(interp, std::string("statistics.") + function + ": element " + std::to_string(at) + " is " +
                              scriptTypeName(element) + ", not a number");
    }
    return data;
}

// A function of one data list: 0.0 without an argument.
template <typename F> NativeBody ofList(Interpreter& interp, const char* name, F f) {
    // The closure stores the name as a bare pointer, so it must point to text that lasts as long
    // as the function does; the callers below pass string literals. F is a template parameter so
    // that the lambdas may take the list by reference or by value.
    return [&interp, name, f](const Args& args) {
        // This covers only a call with no argument at all. An argument that is no array still
        // reaches f, as an empty list.
        if (args.empty()) return Value::fromFloat(0.0);
        return Value::fromFloat(f(dataList(interp, name, args, 0)));
    };
}

// A function of two data lists: 0.0 with fewer than two arguments.
NativeBody ofPair(Interpreter& interp, const char* name, double (*f)(const List&, const List&)) {
    return [&interp, name, f](const Args& args) {
        if (args.size() < 2) return Value::fromFloat(0.0);
        // C++ does not fix which of the two lists is converted first, so when both hold a bad
        // element either may be the one reported. Lists of different lengths are passed to f as
        // they are.
        return Value::fromFloat(f(dataList(interp, name, args, 0), dataList(interp, name, args, 1)));
    };
}

// variance, stdev and stddev: the sample flag is the second argument, true when absent.
NativeBody spread(Interpreter& interp, const char* name, double (*f)(const List&, bool)) {
    return [&interp, name, f](const Args& args) {
        if (args.empty()) return Value::fromFloat(0.0);
        // Only an explicit falsy second argument turns the flag off: variance(d) uses the sample
        // form, and variance(d, false) gives the same result as variancePopulation(d).
        bool sample = args.size() < 2 || args[1].isTruthy();
        return Value::fromFloat(f(dataList(interp, name, args, 0), sample));
    };
}

// For functions that take a list and a position in it. The position is passed on without a range
// check, and a non-number counts as 0.0. f takes its list by value and receives the fresh one from
// dataList, so the script's array keeps its order.
NativeBody orderStatistic(Interpreter& interp, const char* name, double (*f)(List, double)) {
    return [&interp, name, f](const Args& args) {
        if (args.size() < 2) return Value::fromFloat(0.0);
        return Value::fromFloat(f(dataList(interp, name, args, 0), NumericArgs::toNumber(args[1])));
    };
}

// Needs no interpreter because it reads single numbers and raises no error for a wrong kind.
NativeBody normal(double (*f)(double, double, double)) {
    return [f](const Args& args) {
        if (args.empty()) return Value::fromFloat(0.0);
        double x = NumericArgs::toNumber(args[0]);
        // The defaults are those of the standard normal distribution, so a lone 1.5 calls f(1.5,
        // 0, 1). They apply only to absent arguments: a non-number given as the deviation reads as
        // 0.0, not 1.0.
        double mean = args.size() >= 2 ? NumericArgs::toNumber(args[1]) : 0.0;
        double stddev = args.size() >= 3 ? NumericArgs::toNumber(args[2]) : 1.0;
        return Value::fromFloat(f(x, mean, stddev));
    };
}

} // namespace

void initStatisticsModule(Interpreter& interp) {
    // The two functions written out in full below, zScore and linearRegression, capture this
    // pointer; the others receive the interpreter through their wrappers.
    Interpreter* in = &interp;
    // Each function's name is given twice, once as the script's key and once for the text of its
    // errors. That is why stdev and stddev, which run the same code, are wrapped separately.
    // median and iqr take their list by value and can move it on, since it is already a private
    // copy.
    ObjectBuilder(interp, "statistics")
        .function("mean", ofList(interp, "mean", [](const List& d) { return Statistics::mean(d); }))
        .function("median", ofList(interp, "median", [](List d) { return Statistics::median(std::move(d)); }))
        .function("mode", ofList(interp, "mode", [](const List& d) { return Statistics::mode(d); }))
        .function("variance", spread(interp, "variance", &Statistics::variance))
        .function("stdev", spread(interp, "stdev", &Statistics::stdev))
        .function("stddev", spread(interp, "stddev", &Statistics::stdev))
        .function("variancePopulation", ofList(interp, "variancePopulation", [](const List& d) { return Statistics::variance(d, false); }))
        .function("stdevPopulation", ofList(interp, "stdevPopulation", [](const List& d) { return Statistics::stdev(d, false); }))
        .function("min", ofList(interp, "min", [](const List& d) { return Statistics::min(d); }))
        .function("max", ofList(interp, "max", [](const List& d) { return Statistics::max(d); }))
        .function("range", ofList(interp, "range", [](const List& d) { return Statistics::range(d); }))
        .function("quantile", orderStatistic(interp, "quantile", &Statistics::quantile))
        .function("percentile", orderStatistic(interp, "percentile", &Statistics::percentile))
        .function("iqr", ofList(interp, "iqr", [](List d) { return Statistics::iqr(std::move(d)); }))
        .function("skewness", ofList(interp, "skewness", [](const List& d) { return Statistics::skewness(d); }))
        .function("kurtosis", ofList(interp, "kurtosis", [](const List& d) { return Statistics::kurtosis(d); }))
        .function("zScore",
                  [in](const Args& args) {
                      // Without an argument the result is an empty array and not 0.0, so a script
                      // can treat it as an array in either case.
                      return NumericArgs::floatArray(*in, args.empty() ? List() : Statistics::zScore(dataList(*in, "zScore", args, 0)));
                  })
        .function("covariance", ofPair(interp, "covariance", &Statistics::covariance))
        .function("correlation", ofPair(interp, "correlation", &Statistics::correlation))
        .function("spearmanCorrelation", ofPair(interp, "spearmanCorrelation", &Statistics::spearmanCorrelation))
        .function("linearRegression",
                  [in](const Args& args) {
                      // With fewer than two lists the script gets an empty value, not a result
                      // object whose fields are zero.
                      if (args.size() < 2) return Value();
                      // Both lists are converted under the same function name, so an error tells
                      // the element's index but not which list it came from. The conversions
                      // finish before the result object is begun.
                      stdlib::RegressionResult fit =
                          Statistics::linearRegression(dataList(*in, "linearRegression", args, 0),
                                                       dataList(*in, "linearRegression", args, 1));
                      // Ends in value() where the module ends in publish(): the object is handed
                      // back to the caller, a new one for each call, and holds plain numbers
                      // without methods.
                      return ObjectBuilder(*in, "RegressionResult")
                          .field("slope", Value::fromFloat(fit.slope))
                          .field("intercept", Value::fromFloat(fit.intercept))
                          .field("rValue", Value::fromFloat(fit.rValue))
                          .field("rSquared", Value::fromFloat(fit.rSquared))
                          .value();
                  })
        .function("normalPDF", normal(&Statistics::normalPDF))
        .function("normalCDF", normal(&Statistics::normalCDF))
        .publish();
}

} // namespace vesk
