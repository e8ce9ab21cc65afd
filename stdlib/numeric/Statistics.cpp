#include "stdlib/numeric/Statistics.h"

#include "stdlib/numeric/ExactSum.h"

#include <algorithm>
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

// Sums of up to 2^64 terms below this stay finite, and so do the products of a quotient's check.
constexpr double LARGEST_UNSCALED = 0x1p958;

// A sum in two doubles, each addition's rounding error caught exactly and summed apart
// (Ogita, Rump and Oishi's Sum2): `high + low` is within `error()` of the exact sum, a bound
// of (n u)^2 times the sum of magnitudes. Where that settles the rounded result the exact sum
// is never needed, which is nearly always and costs a few operations a term.
class TwoPartSum {
public:
    void add(double x) { add(x, 0.0); }
    // x plus an exact small correction (a product's rounding error).
    void add(double x, double correction) {
        double sum = high + x;
        double back = sum - x;
        low += ((high - back) + (x - (sum - back))) + correction;
        high = sum;
        magnitude += std::fabs(x);
        ++terms;
    }
    double error() const {
        const double gamma = 2 * double(terms) * 0x1p-53 / (1 - 2 * double(terms) * 0x1p-53);
        return 4 * gamma * gamma * magnitude + double(terms) * 0x1p-1070;
    }
    ExactSum exact() const {
        ExactSum sum;
        sum.add(high);
        sum.add(low);
        return sum;
    }
    double high = 0.0, low = 0.0, magnitude = 0.0;

private:
    uint64_t terms = 0;
};

// The mean of finite data: the exact sum divided by the count, rounded once. Data whose sum
// could overflow is scaled down first (which only drops digits below 2^-1010).
double exactMean(const std::vector<double>& data) {
    double largest = 0.0;
    for (double x : data) largest = std::max(largest, std::fabs(x));
    const int shift = largest < LARGEST_UNSCALED ? 0 : 66;
    const ExactCount count = ExactCount::of(data.size());
    TwoPartSum near;
    for (double x : data) near.add(std::ldexp(x, -shift));
    const ExactSum nearSum = near.exact();
    const double quotient = nearSum.quotient(count);
    if (nearSum.quotientHolds(quotient, count, near.error())) return std::ldexp(quotient, shift);
    ExactSum sum;
    for (double x : data) sum.add(std::ldexp(x, -shift));
    return std::ldexp(sum.quotient(count), shift);
}

// The variance (or, with `root`, the standard deviation) of the data over `divisor`, rounded
// once from the exact value: the squared deviations from the exact mean sum to
// (n * sum of squares - sum^2) / n, with both sums of the scaled data kept first in two parts
// and, where those leave the rounding open, exactly.
double spreadOf(const std::vector<double>& data, uint64_t divisor, bool root) {
    std::optional<Scale> scale = Scale::of(data);
    if (!scale) {
        double m = plainMean(data), sum = 0.0;
        for (double x : data) sum += (x - m) * (x - m);
        return root ? std::sqrt(sum / double(divisor)) : sum / double(divisor);
    }
    const double n = double(data.size());
    const ExactCount over = ExactCount::of((unsigned __int128)data.size() * divisor);
    auto result = [&](const ExactSum& numerator, std::optional<double> margin) -> std::optional<double> {
        if (numerator.value() <= (margin ? *margin : 0.0)) {
            if (margin) return std::nullopt;
            return 0.0;
        }
        double value = root ? numerator.rootOfQuotient(over) : numerator.quotient(over);
        if (margin && !(root ? numerator.rootHolds(value, over, *margin) : numerator.quotientHolds(value, over, *margin)))
            return std::nullopt;
        return root ? scale->undo(value) : scale->undo(value, 2);
    };

    TwoPartSum sum, squares;
    for (double value : data) {
        double x = scale->apply(value);
        sum.add(x);
        double square = x * x;
        squares.add(square, std::fma(x, x, -square));
    }
    ExactSum numerator;
    numerator.addProductOf(squares.exact(), n);
    numerator.subtractSquareOf(sum.exact());
    // n times the squares' error, and the square of the sum's: |S^2 - T^2| <= e (2 |T| + e).
    const double sumError = sum.error();
    const double margin = (n * squares.error() + sumError * (2 * (std::fabs(sum.high) + std::fabs(sum.low)) + sumError)) *
                          (1 + 0x1p-40);
    if (std::optional<double> settled = result(numerator, margin)) return *settled;

    ExactSum exactSum, exactSquares;
    for (double value : data) {
        double x = scale->apply(value);
        exactSum.add(x);
        exactSquares.addProduct(x, x);
    }
    ExactSum exactNumerator;
    exactNumerator.addProductOf(exactSquares, n);
    exactNumerator.subtractSquareOf(exactSum);
    return *result(exactNumerator, std::nullopt);
}

// Sample standard deviation, divisor count - 1 (callers ensure at least two elements).
double sampleSd(const std::vector<double>& data) { return spreadOf(data, data.size() - 1, true); }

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
    for (double x : data)
        if (!std::isfinite(x)) return plainMean(data); // an infinity or NaN, as plain arithmetic gives it
    return exactMean(data);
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
    return spreadOf(data, sample ? n - 1 : n, false);
}

double Statistics::stdev(const List& data, bool sample) {
    size_t n = data.size();
    if ((sample && n < 2) || n < 1) return 0.0;
    return spreadOf(data, sample ? n - 1 : n, true);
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
