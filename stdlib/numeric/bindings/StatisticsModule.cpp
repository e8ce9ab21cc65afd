// The statistics module: the functions of stdlib::Statistics over script arrays of numbers.
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/numeric/Statistics.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericModules.h"

namespace vesk {

using stdlib::Statistics;
using Args = std::vector<Value>;
using List = std::vector<double>;

namespace {

// A function of one data list: 0.0 without an argument.
template <typename F> NativeBody ofList(F f) {
    return [f](const Args& args) {
        if (args.empty()) return Value::fromFloat(0.0);
        return Value::fromFloat(f(NumericArgs::doubles(args, 0)));
    };
}

// A function of two data lists: 0.0 with fewer than two arguments.
NativeBody ofPair(double (*f)(const List&, const List&)) {
    return [f](const Args& args) {
        if (args.size() < 2) return Value::fromFloat(0.0);
        return Value::fromFloat(f(NumericArgs::doubles(args, 0), NumericArgs::doubles(args, 1)));
    };
}

// variance, stdev and stddev: the sample flag is the second argument, true when absent.
NativeBody spread(double (*f)(const List&, bool)) {
    return [f](const Args& args) {
        if (args.empty()) return Value::fromFloat(0.0);
        bool sample = args.size() < 2 || args[1].isTruthy();
        return Value::fromFloat(f(NumericArgs::doubles(args, 0), sample));
    };
}

NativeBody orderStatistic(double (*f)(List, double)) {
    return [f](const Args& args) {
        if (args.size() < 2) return Value::fromFloat(0.0);
        return Value::fromFloat(f(NumericArgs::doubles(args, 0), NumericArgs::toNumber(args[1])));
    };
}

NativeBody normal(double (*f)(double, double, double)) {
    return [f](const Args& args) {
        if (args.empty()) return Value::fromFloat(0.0);
        double x = NumericArgs::toNumber(args[0]);
        double mean = args.size() >= 2 ? NumericArgs::toNumber(args[1]) : 0.0;
        double stddev = args.size() >= 3 ? NumericArgs::toNumber(args[2]) : 1.0;
        return Value::fromFloat(f(x, mean, stddev));
    };
}

} // namespace

void initStatisticsModule(Interpreter& interp) {
    Interpreter* in = &interp;
    ObjectBuilder(interp, "statistics")
        .function("mean", ofList([](const List& d) { return Statistics::mean(d); }))
        .function("median", ofList([](List d) { return Statistics::median(std::move(d)); }))
        .function("mode", ofList([](const List& d) { return Statistics::mode(d); }))
        .function("variance", spread(&Statistics::variance))
        .function("stdev", spread(&Statistics::stdev))
        .function("stddev", spread(&Statistics::stdev))
        .function("variancePopulation", ofList([](const List& d) { return Statistics::variance(d, false); }))
        .function("stdevPopulation", ofList([](const List& d) { return Statistics::stdev(d, false); }))
        .function("min", ofList([](const List& d) { return Statistics::min(d); }))
        .function("max", ofList([](const List& d) { return Statistics::max(d); }))
        .function("range", ofList([](const List& d) { return Statistics::range(d); }))
        .function("quantile", orderStatistic(&Statistics::quantile))
        .function("percentile", orderStatistic(&Statistics::percentile))
        .function("iqr", ofList([](List d) { return Statistics::iqr(std::move(d)); }))
        .function("skewness", ofList([](const List& d) { return Statistics::skewness(d); }))
        .function("kurtosis", ofList([](const List& d) { return Statistics::kurtosis(d); }))
        .function("zScore",
                  [in](const Args& args) {
                      return NumericArgs::floatArray(*in, args.empty() ? List() : Statistics::zScore(NumericArgs::doubles(args, 0)));
                  })
        .function("covariance", ofPair(&Statistics::covariance))
        .function("correlation", ofPair(&Statistics::correlation))
        .function("spearmanCorrelation", ofPair(&Statistics::spearmanCorrelation))
        .function("linearRegression",
                  [in](const Args& args) {
                      if (args.size() < 2) return Value();
                      stdlib::RegressionResult fit =
                          Statistics::linearRegression(NumericArgs::doubles(args, 0), NumericArgs::doubles(args, 1));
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
