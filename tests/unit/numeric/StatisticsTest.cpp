/*
 * Checks the Statistics functions against hand-worked values, tables of reference results and a
 * plain sort. Mean, variance and standard deviation get the strictest treatment: one table allows
 * a few representable doubles of difference, while the generated one demands equality in several
 * orders of the same data. Other tests fix the conventions callers depend on: 0 for lists that are
 * too short, NaN sorted last, and pairs formed over the shorter of two lists. Random data comes
 * from engines with fixed seeds, so no test depends on another.
 */
#include "stdlib/numeric/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <algorithm>
#include <utility>

using vesk::stdlib::computeRanks;
using vesk::stdlib::Statistics;

TEST(Statistics, EmptyAndShortListsGiveZero) {
    // Each measure has its own minimum length: two values for a variance, three for skewness, four
    // for kurtosis. The covariance of lists with one and two values has just one pair, which is
    // also too few.
    for (double result : {Statistics::mean({}), Statistics::median({}), Statistics::mode({}), Statistics::min({}),
                          Statistics::max({}), Statistics::range({}), Statistics::quantile({}, 0.5),
                          Statistics::iqr({}), Statistics::iqr({9}), Statistics::variance({7}, true),
                          Statistics::variance({7}, false), Statistics::skewness({1, 2}), Statistics::kurtosis({1, 2, 3}),
                          Statistics::covariance({1}, {1, 2})})
        EXPECT_EQ(result, 0.0);
    EXPECT_TRUE(Statistics::zScore({}).empty());
}

TEST(Statistics, CentreAndSpread) {
    EXPECT_EQ(Statistics::median({3, 1, 2}), 2.0);
    EXPECT_EQ(Statistics::median({4, 1, 3, 2}), 2.5);
    // Both 1 and 3 occur twice; the smaller value wins the tie, whatever the input order.
    EXPECT_EQ(Statistics::mode({3, 1, 3, 1, 2}), 1.0);
    EXPECT_EQ(Statistics::mode({5}), 5.0);
    // The mean is 2.5 and the squared deviations sum to 5. The flag selects the divisor: true
    // divides by n - 1 = 3, false by n = 4.
    EXPECT_DOUBLE_EQ(Statistics::variance({1, 2, 3, 4}, true), 5.0 / 3);
    EXPECT_EQ(Statistics::variance({1, 2, 3, 4}, false), 1.25);
    EXPECT_EQ(Statistics::stdev({2, 4, 4, 4, 5, 5, 7, 9}, false), 2.0);
}

// How many representable doubles lie between a and b (0 when equal, both infinite included).
uint64_t ulpsApart(double a, double b) {
    // Equality has to come first: it accepts 0.0 against -0.0, which the sign test below would put
    // at the maximum distance.
    if (a == b) return 0;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b)) return UINT64_MAX;
    int64_t ia, ib;
    // Read as integers, doubles of the same sign are ordered by magnitude, and neighbours differ
    // by 1, so the difference counts the steps between them. The sign test above also keeps this
    // subtraction from overflowing.
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return uint64_t(ia > ib ? ia - ib : ib - ia);
}

// Reference values from python's statistics module (mean, variance, pvariance, stdev,
// pstdev); INF where python finds the variance beyond the float range. A large common offset,
// values near the float limits, values near the smallest subnormal, and terms that cancel
// down to a total far below their size.
struct Reference {
    // The table rows fill these fields by position, so reordering them would silently compare the
    // wrong measures.
    std::vector<double> data;
    double mean, variance, populationVariance, stdev, populationStdev;
};
constexpr double INF = std::numeric_limits<double>::infinity();
const Reference REFERENCES[] = {
    {{1000000000000000.8, 1000000000000000.1, 1000000000000000.0}, 1000000000000000.2, 0.16145833333333334, 0.1076388888888889, 0.4018187817080398, 0.3280836614171588},
    {{1000000000.1, 1000000000.2, 1000000000.3, 1000000000.4}, 1000000000.25, 0.016666658719382593, 0.012499994039536944, 0.129099414093878, 0.11180337221898516},
    {{1000000000000000.2, 1000000000000000.6, 1000000000000000.2, 1000000000000000.8, 1000000000000000.5, 1000000000000000.4, 1000000000000000.9}, 1000000000000000.5, 0.05952380952380952, 0.05102040816326531, 0.2439750182371333, 0.22587697572631282},
    {{-2.9999999999999996e+16, -2.9999999999999996e+16, -2.9999999999999996e+16, -3.0000000000000004e+16, -3e+16, -3.0000000000000004e+16, -2.9999999999999996e+16, -3.000000000000001e+16, -2.9999999999999996e+16}, -3e+16, 21.77777777777778, 19.358024691358025, 4.666666666666667, 4.399775527382962},
    {{1e+308, -1e+308, 3.0}, 1.0, INF, INF, 1e+308, 8.16496580927726e+307},
    {{1.7e+308, 1.6e+308, 1.5e+308}, 1.6e+308, INF, INF, 9.999999999999996e+306, 8.164965809277257e+306},
    {{-1.7e+308, 1.7e+308, 1e+308, -5e+307}, 1.25e+307, INF, INF, 1.523975065412817e+308, 1.319801121381551e+308},
    {{-1.1929406043318045e+308, -6.940116682967043e+307, 4.606690001979769e+307, 6.261941597859915e+307, 4.4379537517312844e+306, 2.0125039970517872e+307}, -9.240986257034147e+306, INF, INF, 7.071532090316952e+307, 6.455396069980423e+307},
    {{1e-300, 2e-300, 4e-300}, 2.3333333333333332e-300, 0.0, 0.0, 1.5275252316519467e-300, 1.2472191289246472e-300},
    {{5e-324, 1e-323, 2.5e-323}, 1.5e-323, 0.0, 0.0, 1e-323, 1e-323},
    {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.1, 0.0, 0.0, 0.0, 0.0},
    {{-1.0541065145022633e+308, -1.074547395096114e+308, -1.9385870763980317e+307, -5.403490150549339e+307, -3.6693259983497044e+306, 1.0145759874728167e+308, 5.271602931020634e+307, 4.334598055399911e+307, 4.912776844806245e+307, 1.6848542739319564e+308}, 1.2517731522508407e+307, INF, INF, 8.828766868302521e+307, 8.375703670340341e+307},
    {{1e+308, 1e+308, -1e+308, -1e+308, 0.5, 2.2724}, 0.4620666666666667, INF, INF, 8.944271909999158e+307, 8.16496580927726e+307},
    {{1e+100, 1.0, -1e+100, 1e-100, 1.0, -1.0, 8.673617379884035e-19}, 0.14285714285714285, 3.3333333333333334e+199, 2.8571428571428572e+199, 5.773502691896257e+99, 5.345224838248488e+99},
    {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, -0.7, 1e-17}, 1.0362969649654083e-17, 0.06999999999999999, 0.062222222222222213, 0.264575131106459, 0.2494438257849294},
    {{1.0, 2.0, 3.0, 4.0}, 2.5, 1.6666666666666667, 1.25, 1.2909944487358056, 1.118033988749895},
    {{123456789.123, -987654321.987, 1e-05, 3.25}, -216049382.4034975, 2.6799776532414358e+17, 2.0099832399310768e+17, 517685005.89078647, 448328366.2597178},
};

TEST(Statistics, CentreAndSpreadAgreeWithAnExactReferenceWhateverTheOffsetOrScale) {
    // The distance is relative to the size of the value, so one tolerance serves rows near 1e308
    // and near 1e-300 alike. Where 0.0 is expected, it admits nothing above four times the
    // smallest subnormal.
    constexpr uint64_t TOLERANCE = 4;
    for (const Reference& row : REFERENCES) {
        std::string name = ::testing::PrintToString(row.data);
        EXPECT_LE(ulpsApart(Statistics::mean(row.data), row.mean), TOLERANCE) << name << " mean " << Statistics::mean(row.data);
        EXPECT_LE(ulpsApart(Statistics::variance(row.data, true), row.variance), TOLERANCE)
            << name << " variance " << Statistics::variance(row.data, true);
        EXPECT_LE(ulpsApart(Statistics::variance(row.data, false), row.populationVariance), TOLERANCE)
            << name << " population variance " << Statistics::variance(row.data, false);
        EXPECT_LE(ulpsApart(Statistics::stdev(row.data, true), row.stdev), TOLERANCE)
            << name << " stdev " << Statistics::stdev(row.data, true);
        EXPECT_LE(ulpsApart(Statistics::stdev(row.data, false), row.populationStdev), TOLERANCE)
            << name << " population stdev " << Statistics::stdev(row.data, false);
    }
}

TEST(Statistics, InfiniteAndNaNValuesGiveWhatPlainArithmeticGives) {
    EXPECT_EQ(Statistics::mean({1, INF}), INF);
    EXPECT_EQ(Statistics::mean({-INF, 1}), -INF);
    EXPECT_TRUE(std::isnan(Statistics::mean({INF, -INF})));
    EXPECT_TRUE(std::isnan(Statistics::mean({NAN, 1})));
    // The mean is infinite, so the deviation of the infinite value is infinity minus infinity,
    // which is NaN.
    EXPECT_TRUE(std::isnan(Statistics::variance({1, INF}, true)));
    EXPECT_TRUE(std::isnan(Statistics::stdev({NAN, 1, 2}, false)));
    EXPECT_EQ(Statistics::variance({0, 0, 0}, true), 0.0);
    EXPECT_EQ(Statistics::mean({0, -0.0}), 0.0);
}

TEST(Statistics, QuantilesInterpolateAndClamp) {
    std::vector<double> data{4, 1, 3, 2};
    EXPECT_EQ(Statistics::quantile(data, 0.5), 2.5);
    // The position is (4 - 1) * 0.25 = 0.75 in the sorted list 1, 2, 3, 4, which gives 1 + 0.75 *
    // (2 - 1) = 1.75.
    EXPECT_EQ(Statistics::quantile(data, 0.25), 1.75);
    EXPECT_EQ(Statistics::quantile(data, 0.75), 3.25);
    EXPECT_EQ(Statistics::quantile(data, -3), 1.0);
    EXPECT_EQ(Statistics::quantile(data, 7), 4.0);
    // A NaN position fails ordinary range comparisons and cannot become an index; it is expected
    // to act like the lower end.
    EXPECT_EQ(Statistics::quantile(data, NAN), 1.0);
    EXPECT_EQ(Statistics::percentile(data, 25), 1.75);
    EXPECT_EQ(Statistics::iqr(data), 1.5);
    // The calls above must leave the caller's list in its own order, so any sorting has to happen
    // on a copy.
    EXPECT_EQ(data, (std::vector<double>{4, 1, 3, 2}));
}

TEST(Statistics, OrderStatisticsMatchAFullSortOnRandomData) {
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> dist(-100, 100);
    for (size_t n : {1u, 2u, 5u, 10u, 101u, 1000u}) {
        std::vector<double> data(n);
        // Rounding down leaves at most 200 distinct values, so the list of 1000 is certain to
        // contain repeats.
        for (double& x : data) x = std::floor(dist(engine)); // with ties
        std::vector<double> sorted = data;
        std::sort(sorted.begin(), sorted.end());
        double median = n % 2 ? sorted[n / 2] : (sorted[n / 2] + sorted[n / 2 - 1]) * 0.5;
        EXPECT_EQ(Statistics::median(data), median) << n;
        for (double q : {0.1, 0.33, 0.5, 0.9}) {
            // The comparison below is exact, so the position and the interpolation must round as
            // they do in quantile. Rewriting the formula in an algebraically equal form could
            // change the last bit.
            double pos = double(n - 1) * q;
            size_t i = size_t(pos);
            double r = sorted[i];
            // At the last element there is no right neighbour; with n = 1 the position is 0 and
            // sorted[1] would lie outside the list.
            if (i + 1 < n) r = r + (pos - double(i)) * (sorted[i + 1] - sorted[i]);
            EXPECT_EQ(Statistics::quantile(data, q), r) << n << " " << q;
        }
    }
}

TEST(Statistics, NaNInTheDataNeverBreaksTheOrder) {
    // With `<` alone a sort over these may run outside the list; here NaN sorts last.
    std::vector<double> data;
    // This gives 67 NaN and 133 numbers. Position 199 * 0.3 = 59.7 falls among the numbers, 199 *
    // 0.99 = 197.01 among the NaN at the end.
    for (int i = 0; i < 200; ++i) data.push_back(i % 3 == 0 ? NAN : double(200 - i));
    EXPECT_FALSE(std::isnan(Statistics::quantile(data, 0.3)));
    EXPECT_TRUE(std::isnan(Statistics::quantile(data, 0.99)));
    EXPECT_FALSE(std::isnan(Statistics::median({NAN, 1, 2})));
    EXPECT_EQ(Statistics::median({NAN, 1, 2}), 2.0);
    // NaN differs from itself under ==, yet the two here must be counted as one repeated value to
    // beat the single 1.
    EXPECT_TRUE(std::isnan(Statistics::mode({NAN, NAN, 1})));
    std::vector<double> ranks = computeRanks({NAN, 2, NAN, 1});
    EXPECT_EQ(ranks[3], 1.0);
    EXPECT_EQ(ranks[1], 2.0);
}

TEST(Statistics, ShapeMeasures) {
    EXPECT_EQ(Statistics::skewness({1, 2, 3}), 0.0);
    // The cubed deviations divided by the cubed sample deviation sum to about 1.1015; the sample
    // correction n / ((n - 1)(n - 2)) = 3 / 2 raises this to 1.6523.
    EXPECT_NEAR(Statistics::skewness({1, 2, 10}), 1.6523, 1e-4);
    // Equal values have no spread, so the measure returns 0 where the formula would divide 0 by 0.
    EXPECT_EQ(Statistics::skewness({4, 4, 4}), 0.0);
    EXPECT_NEAR(Statistics::kurtosis({1, 2, 3, 4}), -1.2, 1e-12);
}

TEST(Statistics, KurtosisOfLongListsFormsItsProductsWithoutOverflow) {
    // (n-1)(n-2)(n-3) passes 2^64 from n = 2,642,246 on; the 64-bit product would wrap.
    const size_t n = 3000000;
    std::vector<double> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = double(i % 2); // two-point distribution: excess -2
    EXPECT_NEAR(Statistics::kurtosis(data), -2.0, 1e-5);
    EXPECT_NEAR(Statistics::skewness(data), 0.0, 1e-9);
}

TEST(Statistics, StandardScores) {
    // The sample deviation of 1, 2, 3 is exactly 1. Dividing by the population deviation would
    // give about 1.2247 at the ends.
    EXPECT_EQ(Statistics::zScore({1, 2, 3}), (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(Statistics::zScore({5}), (std::vector<double>{0}));
    EXPECT_EQ(Statistics::zScore({2, 2, 2}), (std::vector<double>{0, 0, 0}));
}

TEST(Statistics, TwoSampleMeasuresUseWholeListMeans) {
    // The means are 2 and 1.5, taken over the full lists. The two pairs add (-1)(-0.5) + 0 * 0.5 =
    // 0.5, and the divisor is 2 - 1.
    EXPECT_EQ(Statistics::covariance({1, 2, 3}, {1, 2}), 0.5);
    // Cutting the first list to two values before taking its mean would make the pairs lie on a
    // line and give 1.
    EXPECT_DOUBLE_EQ(Statistics::correlation({1, 2, 3}, {1, 2}), 1 / std::sqrt(2.0));
    EXPECT_EQ(Statistics::correlation({1, 2, 3}, {2, 4, 6}), 1.0);
    EXPECT_EQ(Statistics::correlation({1, 2, 3}, {5, 5, 5}), 0.0);
    // The two 20s occupy ranks 2 and 3 and share their average, 2.5.
    EXPECT_EQ(computeRanks({30, 10, 20, 20}), (std::vector<double>{4, 1, 2.5, 2.5}));
    // The values do not lie on a line, but their ranks are 1, 2, 3 in both lists, and only the
    // ranks are correlated.
    EXPECT_EQ(Statistics::spearmanCorrelation({1, 2, 3}, {10, 100, 1000}), 1.0);
    auto fit = Statistics::linearRegression({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(fit.slope, 2.0);
    EXPECT_EQ(fit.intercept, 0.0);
    EXPECT_EQ(fit.rValue, 1.0);
    EXPECT_EQ(fit.rSquared, 1.0);
    // With all x equal the slope would divide by zero, so every field of the fit stays 0.
    auto flat = Statistics::linearRegression({2, 2, 2}, {1, 2, 3});
    EXPECT_EQ(flat.slope + flat.intercept + flat.rValue + flat.rSquared, 0.0);
}

TEST(Statistics, NormalDistribution) {
    EXPECT_DOUBLE_EQ(Statistics::normalPDF(0, 0, 1), 1 / std::sqrt(2 * M_PI));
    EXPECT_EQ(Statistics::normalCDF(0, 0, 1), 0.5);
    EXPECT_NEAR(Statistics::normalCDF(1, 0, 1), 0.8413, 1e-4);
    // A standard deviation of zero or less describes no curve; both functions return 0 before
    // dividing by it.
    for (double sd : {0.0, -1.0}) {
        EXPECT_EQ(Statistics::normalPDF(0, 0, sd), 0.0);
        EXPECT_EQ(Statistics::normalCDF(0, 0, sd), 0.0);
    }
}

// The exact values rounded once, as python's statistics module gives them, for data sets drawn
// with a fixed seed in the shapes that defeat a rounded sum (see statistics_cases.py); every
// order of the same data gives the same bits.
struct GeneratedCase {
    const char* shape;
    std::vector<double> data;
    double mean, variance, populationVariance, stdev, populationStdev;
};
// The include is pasted inside the braces, so its content must be rows in the field order of
// GeneratedCase.
const GeneratedCase GENERATED[] = {
#include "StatisticsCases.inc"
};

TEST(Statistics, CentreAndSpreadAreTheExactValuesRoundedOnceInEveryOrder) {
    std::mt19937_64 shuffler(7);
    for (const GeneratedCase& row : GENERATED) {
        // Six orders are tried per row: as stored, reversed and four shuffles. A sum that rounds
        // at each addition would usually differ between them.
        std::vector<std::vector<double>> orders = {row.data, {row.data.rbegin(), row.data.rend()}};
        for (int i = 0; i < 4; ++i) {
            orders.push_back(row.data);
            std::shuffle(orders.back().begin(), orders.back().end(), shuffler);
        }
        for (const auto& data : orders) {
            std::string name = std::string(row.shape) + " " + ::testing::PrintToString(data);
            // These comparisons allow no tolerance, unlike those against REFERENCES; a result off
            // by one bit fails.
            EXPECT_EQ(Statistics::mean(data), row.mean) << name;
            EXPECT_EQ(Statistics::variance(data, true), row.variance) << name;
            EXPECT_EQ(Statistics::variance(data, false), row.populationVariance) << name;
            EXPECT_EQ(Statistics::stdev(data, true), row.stdev) << name;
            EXPECT_EQ(Statistics::stdev(data, false), row.populationStdev) << name;
        }
    }
}

// A term far below a large one is carried, wherever it stands: 1e16 + 4 over 5 is 2e15 + 0.75
// (the nearest double to 2e15 + 0.8), and 1e-200 survives 1e200 - 1e200.
TEST(Statistics, MeanKeepsWhatCancelsInEveryPosition) {
    // Doubles near 1e16 lie 2 apart, so adding 1.0 to 1e16 rounds back to 1e16. A plain sum
    // starting from the large term would lose all four ones.
    const std::vector<double> carried = {1e16, 1.0, 1.0, 1.0, 1.0};
    const std::vector<double> cancelled = {1e200, -1e200, 1e-200};
    for (const auto& [data, expected] : {std::pair{carried, 2e15 + 0.75}, std::pair{cancelled, 1e-200 / 3}}) {
        std::vector<double> order = data;
        // next_permutation visits every order only when it starts from the sorted one. The
        // repeated 1.0 leaves 5 distinct orders for the first list; the second has 6.
        std::sort(order.begin(), order.end());
        do {
            EXPECT_EQ(Statistics::mean(order), expected) << ::testing::PrintToString(order);
        } while (std::next_permutation(order.begin(), order.end()));
    }
    EXPECT_EQ(Statistics::mean(cancelled), 0x1.054616389fa73p-666); // 3.3333333333333335e-201
}
