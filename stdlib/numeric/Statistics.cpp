#include "stdlib/numeric/Statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>

namespace vesk::stdlib {

namespace {

// A strict weak order over all doubles: numbers by value, every NaN after them and equal to
// each other. The plain `<` is no order once NaN is present, and sorting with it may run
// outside the list.
struct TotalLess {
    bool operator()(double a, double b) const { return a < b || (std::isnan(b) && !std::isnan(a)); }
};

// A sum kept exactly as a few non-overlapping doubles (Shewchuk's partials), so that
// neither the order of the terms nor a large cancelling part changes the total; `value` rounds
// it once, half to even as a single addition would. Sums of doubles take a few partials, so a
// fixed array holds them.
class ExactSum {
public:
    void add(double x) {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            double partial = partials[i];
            if (std::fabs(x) < std::fabs(partial)) std::swap(x, partial);
            double high = x + partial;
            double low = partial - (high - x);
            if (low != 0.0) partials[kept++] = low;
            x = high;
        }
        if (kept == partials.size()) {
            // Never reached by doubles in practice; if it were, the two smallest parts merge
            // (a rounding far below the total's last place) rather than run off the array.
            partials[1] += partials[0];
            std::move(partials.begin() + 1, partials.end(), partials.begin());
            --kept;
        }
        partials[kept] = x;
        count = kept + 1;
    }

    double value() const {
        if (count == 0) return 0.0;
        size_t i = count - 1;
        double high = partials[i], low = 0.0;
        while (i > 0) {
            double x = high;
            double y = partials[--i];
            high = x + y;
            low = y - (high - x);
            if (low != 0.0) break;
        }
        // The rest below the rounding point decides a tie between two neighbours.
        if (i > 0 && ((low < 0 && partials[i - 1] < 0) || (low > 0 && partials[i - 1] > 0))) {
            double nudged = high + low * 2;
            if (low * 2 == nudged - high) high = nudged;
        }
        return high;
    }

private:
    std::array<double, 64> partials{};
    size_t count = 0;
};

// A power of two that brings the largest magnitude of the data into [1, 2): sums of values
// and of squared deviations then neither overflow near the float limit nor lose their digits
// near zero, and scaling back is exact.
class Scale {
public:
    // Nothing when a value is infinite or not a number: plain arithmetic then gives the
    // answer such data has (an infinity or NaN).
    static std::optional<Scale> of(const std::vector<double>& data) {
        double largest = 0.0;
        for (double x : data) {
            if (!std::isfinite(x)) return std::nullopt;
            largest = std::max(largest, std::fabs(x));
        }
        return Scale(largest == 0.0 ? 0 : std::ilogb(largest));
    }

    double apply(double x) const { return factor != 0.0 ? x * factor : std::ldexp(x, -shift); }
    // Undoes the scaling `times` over (2 for a square).
    double undo(double x, int times = 1) const { return std::ldexp(x, shift * times); }

private:
    explicit Scale(int shift) : shift(shift), factor(std::abs(shift) < 1000 ? std::ldexp(1.0, -shift) : 0.0) {}

    int shift;
    double factor; // 2^-shift where it is a normal double, else 0 (ldexp then)
};

double plainMean(const std::vector<double>& data) {
    double sum = 0.0;
    for (double x : data) sum += x;
    return sum / double(data.size());
}

// A running sum that carries what each addition rounded away (Neumaier): within a unit or
// two in the last place for terms of one sign, at the cost of a few operations per term.
class CompensatedSum {
public:
    void add(double x) {
        double total = sum + x;
        carry += std::fabs(sum) >= std::fabs(x) ? (sum - total) + x : (x - total) + sum;
        sum = total;
    }
    double value() const { return sum + carry; }

private:
    double sum = 0.0, carry = 0.0;
};

// The mean of the scaled data. A compensated sum is exact to a unit in the last place unless
// the terms cancel down to a total far below their own size (its error grows with the count
// times that ratio); then the terms are summed again exactly.
double scaledMean(const std::vector<double>& data, const Scale& scale) {
    CompensatedSum sum;
    double magnitude = 0.0;
    for (double x : data) {
        double y = scale.apply(x);
        sum.add(y);
        magnitude += std::fabs(y);
    }
    double total = sum.value();
    if (magnitude * double(data.size()) > std::ldexp(std::fabs(total), 40)) {
        ExactSum exact;
        for (double x : data) exact.add(scale.apply(x));
        total = exact.value();
    }
    return total / double(data.size());
}

// The sum of squared deviations from the mean of the scaled data by the corrected two-pass
// method: each deviation is kept with its rounding error and its square nearly exactly (by
// fused multiply-add), and the error of the mean itself is taken out through the sum of the
// deviations.
double scaledSquaredDeviations(const std::vector<double>& data, const Scale& scale) {
    const double m = scaledMean(data, scale);
    CompensatedSum deviations, squares;
    double squareErrors = 0.0;
    for (double value : data) {
        double x = scale.apply(value);
        // x - m as d + error exactly (Knuth's two-sum).
        double d = x - m;
        double back = d - x;
        double error = (x - (d - back)) + (-m - back);
        deviations.add(d + error);
        double square = d * d;
        squares.add(square);
        squareErrors += std::fma(d, d, -square) + 2.0 * d * error;
    }
    double total = deviations.value();
    return std::max(0.0, squares.value() + squareErrors - total * total / double(data.size()));
}

// The variance (or, with `root`, the standard deviation) over `divisor`.
double spreadOf(const std::vector<double>& data, double divisor, bool root) {
    std::optional<Scale> scale = Scale::of(data);
    if (!scale) {
        double m = plainMean(data), sum = 0.0;
        for (double x : data) sum += (x - m) * (x - m);
        return root ? std::sqrt(sum / divisor) : sum / divisor;
    }
    double quotient = scaledSquaredDeviations(data, *scale) / divisor;
    return root ? scale->undo(std::sqrt(quotient)) : scale->undo(quotient, 2);
}

// Sample standard deviation, divisor count - 1 (callers ensure at least two elements).
double sampleSd(const std::vector<double>& data) { return spreadOf(data, double(data.size() - 1), true); }

// The sum of ((x - mean) / sd)^power over the data; nothing when the spread is zero.
std::optional<double> standardizedPowerSum(const std::vector<double>& data, int power) {
    double m = Statistics::mean(data), s = sampleSd(data);
    if (s == 0.0) return std::nullopt;
    double sum = 0.0;
    for (double x : data) sum += std::pow((x - m) / s, power);
    return sum;
}

// An exact integer product as a double; 128 bits hold every product of three list lengths.
double product(unsigned __int128 a, unsigned __int128 b, unsigned __int128 c = 1) { return double(a * b * c); }

} // namespace

double Statistics::mean(const List& data) {
    if (data.empty()) return 0.0;
    std::optional<Scale> scale = Scale::of(data);
    if (!scale) return plainMean(data);
    return scale->undo(scaledMean(data, *scale));
}

double Statistics::median(List data) {
    if (data.empty()) return 0.0;
    const size_t n = data.size(), half = n / 2;
    // Selection gives the same order statistics as a full sort, in linear time.
    std::nth_element(data.begin(), data.begin() + std::ptrdiff_t(half), data.end(), TotalLess());
    double upper = data[half];
    if (n % 2 == 1) return upper;
    double lower = *std::max_element(data.begin(), data.begin() + std::ptrdiff_t(half), TotalLess());
    return (upper + lower) * 0.5;
}

double Statistics::mode(const List& data) {
    if (data.empty()) return 0.0;
    std::map<double, uint64_t, TotalLess> counts;
    for (double x : data) ++counts[x];
    double best = 0.0;
    uint64_t bestCount = 0;
    for (const auto& [value, count] : counts) {
        if (count > bestCount) {
            best = value;
            bestCount = count;
        }
    }
    return best;
}

double Statistics::variance(const List& data, bool sample) {
    size_t n = data.size();
    if ((sample && n < 2) || n < 1) return 0.0;
    return spreadOf(data, double(sample ? n - 1 : n), false);
}

double Statistics::stdev(const List& data, bool sample) {
    size_t n = data.size();
    if ((sample && n < 2) || n < 1) return 0.0;
    return spreadOf(data, double(sample ? n - 1 : n), true);
}

double Statistics::min(const List& data) {
    if (data.empty()) return 0.0;
    double best = data[0];
    for (double x : data)
        if (x < best) best = x;
    return best;
}

double Statistics::max(const List& data) {
    if (data.empty()) return 0.0;
    double best = data[0];
    for (double x : data)
        if (x > best) best = x;
    return best;
}

double Statistics::range(const List& data) {
    if (data.size() < 2) return 0.0;
    return max(data) - min(data);
}

double Statistics::quantile(List data, double q) {
    if (data.empty()) return 0.0;
    if (q <= 0 || std::isnan(q)) return min(data);
    if (q >= 1) return max(data);
    const size_t n = data.size();
    double pos = double(n - 1) * q;
    size_t i = std::min<size_t>(size_t(pos), n - 1);
    // The two neighbouring order statistics by selection: the same values a full sort gives.
    std::nth_element(data.begin(), data.begin() + std::ptrdiff_t(i), data.end(), TotalLess());
    double r = data[i];
    if (i + 1 < n) {
        double next = *std::min_element(data.begin() + std::ptrdiff_t(i + 1), data.end(), TotalLess());
        r = r + (pos - double(i)) * (next - r);
    }
    return r;
}

double Statistics::iqr(List data) {
    if (data.size() <= 1) return 0.0;
    return quantile(data, 0.75) - quantile(data, 0.25);
}

double Statistics::skewness(const List& data) {
    const size_t n = data.size();
    if (n < 3) return 0.0;
    auto sum = standardizedPowerSum(data, 3);
    if (!sum) return 0.0;
    return *sum * double(n) / product(n - 1, n - 2);
}

double Statistics::kurtosis(const List& data) {
    const size_t n = data.size();
    if (n < 4) return 0.0;
    auto found = standardizedPowerSum(data, 4);
    if (!found) return 0.0;
    double sum = *found;
    double first = product(n, n + 1) * sum / product(n - 1, n - 2, n - 3);
    double second = 3.0 * double(n - 1) * double(n - 1) / product(n - 2, n - 3);
    return first - second;
}

Statistics::List Statistics::zScore(const List& data) {
    const size_t n = data.size();
    if (n == 0) return {};
    double m = mean(data);
    double s = n >= 2 ? sampleSd(data) : 0.0;
    List result(n, 0.0);
    if (s == 0.0) return result;
    for (size_t i = 0; i < n; ++i) result[i] = (data[i] - m) / s;
    return result;
}

double Statistics::covariance(const List& x, const List& y) {
    const size_t n = std::min(x.size(), y.size());
    if (n <= 1) return 0.0;
    double mx = mean(x), my = mean(y);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += (x[i] - mx) * (y[i] - my);
    return sum / double(n - 1);
}

double Statistics::correlation(const List& x, const List& y) {
    double c = covariance(x, y);
    double sx = x.size() >= 2 ? sampleSd(x) : 0.0;
    if (y.size() < 2) return 0.0;
    double sy = sampleSd(y);
    if (sx == 0.0 || sy == 0.0) return 0.0;
    return c / (sy * sx);
}

std::vector<double> computeRanks(const std::vector<double>& data) {
    const size_t n = data.size();
    std::vector<double> ranks(n);
    if (n == 0) return ranks;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    TotalLess less;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(data[a], data[b]); });
    size_t a = 0;
    while (a < n) {
        size_t b = a;
        while (b + 1 < n && data[order[b + 1]] == data[order[a]]) ++b;
        double rank = double(a + b) * 0.5 + 1;
        for (size_t k = a; k <= b; ++k) ranks[order[k]] = rank;
        a = b + 1;
    }
    return ranks;
}

double Statistics::spearmanCorrelation(const List& x, const List& y) {
    const size_t n = std::min(x.size(), y.size());
    if (n <= 1) return 0.0;
    List xs(x.begin(), x.begin() + std::ptrdiff_t(n)), ys(y.begin(), y.begin() + std::ptrdiff_t(n));
    return correlation(computeRanks(xs), computeRanks(ys));
}

RegressionResult Statistics::linearRegression(const List& x, const List& y) {
    RegressionResult result;
    const size_t n = std::min(x.size(), y.size());
    if (n <= 1) return result;
    double mx = mean(x), my = mean(y);
    double vx = variance(x, true);
    if (vx == 0.0) return result;
    result.slope = covariance(x, y) / vx;
    result.intercept = my - mx * result.slope;
    result.rValue = correlation(x, y);
    result.rSquared = result.rValue * result.rValue;
    return result;
}

double Statistics::normalPDF(double x, double mean, double stddev) {
    if (stddev <= 0) return 0.0;
    double z = (x - mean) / stddev;
    return (1.0 / (stddev * 2.5066282746310002)) * std::exp(-0.5 * z * z);
}

double Statistics::normalCDF(double x, double mean, double stddev) {
    if (stddev <= 0) return 0.0;
    return 0.5 * (1.0 + std::erf((x - mean) / (stddev * 1.4142135623730951)));
}

} // namespace vesk::stdlib
