#pragma once

#include <vector>

namespace vesk::stdlib {

struct RegressionResult {
    double slope = 0;
    double intercept = 0;
    double rValue = 0;
    double rSquared = 0;
};

// Descriptive statistics over lists of doubles. Every function is total: too few elements or
// zero spread give 0 (or all zeros). Values are ordered with NaN after every number, so lists
// holding NaN sort and count without fault.
class Statistics {
public:
    using List = std::vector<double>;

    static double mean(const List& data);
    static double median(List data);
    // The smallest of the most frequent values.
    static double mode(const List& data);
    static double variance(const List& data, bool sample);
    static double stdev(const List& data, bool sample);
    static double min(const List& data);
    static double max(const List& data);
    static double range(const List& data);
    // Type-7 quantile: linear interpolation at (n - 1) * q; q <= 0 (or NaN) gives the minimum.
    static double quantile(List data, double q);
    static double percentile(List data, double p) { return quantile(std::move(data), p / 100.0); }
    static double iqr(List data);
    static double skewness(const List& data);
    static double kurtosis(const List& data);
    static List zScore(const List& data);
    static double covariance(const List& x, const List& y);
    static double correlation(const List& x, const List& y);
    static double spearmanCorrelation(const List& x, const List& y);
    static RegressionResult linearRegression(const List& x, const List& y);
    static double normalPDF(double x, double mean, double stddev);
    static double normalCDF(double x, double mean, double stddev);
};

// Ranks from 1; tied values share the average of their positions.
std::vector<double> computeRanks(const std::vector<double>& data);

} // namespace vesk::stdlib
