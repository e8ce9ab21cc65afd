#include "stdlib/numeric/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using vesk::stdlib::computeRanks;
using vesk::stdlib::Statistics;

TEST(Statistics, EmptyAndShortListsGiveZero) {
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
    EXPECT_EQ(Statistics::mode({3, 1, 3, 1, 2}), 1.0);
    EXPECT_EQ(Statistics::mode({5}), 5.0);
    EXPECT_DOUBLE_EQ(Statistics::variance({1, 2, 3, 4}, true), 5.0 / 3);
    EXPECT_EQ(Statistics::variance({1, 2, 3, 4}, false), 1.25);
    EXPECT_EQ(Statistics::stdev({2, 4, 4, 4, 5, 5, 7, 9}, false), 2.0);
}

TEST(Statistics, QuantilesInterpolateAndClamp) {
    std::vector<double> data{4, 1, 3, 2};
    EXPECT_EQ(Statistics::quantile(data, 0.5), 2.5);
    EXPECT_EQ(Statistics::quantile(data, 0.25), 1.75);
    EXPECT_EQ(Statistics::quantile(data, 0.75), 3.25);
    EXPECT_EQ(Statistics::quantile(data, -3), 1.0);
    EXPECT_EQ(Statistics::quantile(data, 7), 4.0);
    EXPECT_EQ(Statistics::quantile(data, NAN), 1.0);
    EXPECT_EQ(Statistics::percentile(data, 25), 1.75);
    EXPECT_EQ(Statistics::iqr(data), 1.5);
    EXPECT_EQ(data, (std::vector<double>{4, 1, 3, 2}));
}

TEST(Statistics, OrderStatisticsMatchAFullSortOnRandomData) {
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> dist(-100, 100);
    for (size_t n : {1u, 2u, 5u, 10u, 101u, 1000u}) {
        std::vector<double> data(n);
        for (double& x : data) x = std::floor(dist(engine)); // with ties
        std::vector<double> sorted = data;
        std::sort(sorted.begin(), sorted.end());
        double median = n % 2 ? sorted[n / 2] : (sorted[n / 2] + sorted[n / 2 - 1]) * 0.5;
        EXPECT_EQ(Statistics::median(data), median) << n;
        for (double q : {0.1, 0.33, 0.5, 0.9}) {
            double pos = double(n - 1) * q;
            size_t i = size_t(pos);
            double r = sorted[i];
            if (i + 1 < n) r = r + (pos - double(i)) * (sorted[i + 1] - sorted[i]);
            EXPECT_EQ(Statistics::quantile(data, q), r) << n << " " << q;
        }
    }
}

TEST(Statistics, NaNInTheDataNeverBreaksTheOrder) {
    // With `<` alone a sort over these may run outside the list; here NaN sorts last.
    std::vector<double> data;
    for (int i = 0; i < 200; ++i) data.push_back(i % 3 == 0 ? NAN : double(200 - i));
    EXPECT_FALSE(std::isnan(Statistics::quantile(data, 0.3)));
    EXPECT_TRUE(std::isnan(Statistics::quantile(data, 0.99)));
    EXPECT_FALSE(std::isnan(Statistics::median({NAN, 1, 2})));
    EXPECT_EQ(Statistics::median({NAN, 1, 2}), 2.0);
    EXPECT_TRUE(std::isnan(Statistics::mode({NAN, NAN, 1})));
    std::vector<double> ranks = computeRanks({NAN, 2, NAN, 1});
    EXPECT_EQ(ranks[3], 1.0);
    EXPECT_EQ(ranks[1], 2.0);
}

TEST(Statistics, ShapeMeasures) {
    EXPECT_EQ(Statistics::skewness({1, 2, 3}), 0.0);
    EXPECT_NEAR(Statistics::skewness({1, 2, 10}), 1.6523, 1e-4);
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
    EXPECT_EQ(Statistics::zScore({1, 2, 3}), (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(Statistics::zScore({5}), (std::vector<double>{0}));
    EXPECT_EQ(Statistics::zScore({2, 2, 2}), (std::vector<double>{0, 0, 0}));
}

TEST(Statistics, TwoSampleMeasuresUseWholeListMeans) {
    EXPECT_EQ(Statistics::covariance({1, 2, 3}, {1, 2}), 0.5);
    EXPECT_DOUBLE_EQ(Statistics::correlation({1, 2, 3}, {1, 2}), 1 / std::sqrt(2.0));
    EXPECT_EQ(Statistics::correlation({1, 2, 3}, {2, 4, 6}), 1.0);
    EXPECT_EQ(Statistics::correlation({1, 2, 3}, {5, 5, 5}), 0.0);
    EXPECT_EQ(computeRanks({30, 10, 20, 20}), (std::vector<double>{4, 1, 2.5, 2.5}));
    EXPECT_EQ(Statistics::spearmanCorrelation({1, 2, 3}, {10, 100, 1000}), 1.0);
    auto fit = Statistics::linearRegression({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(fit.slope, 2.0);
    EXPECT_EQ(fit.intercept, 0.0);
    EXPECT_EQ(fit.rValue, 1.0);
    EXPECT_EQ(fit.rSquared, 1.0);
    auto flat = Statistics::linearRegression({2, 2, 2}, {1, 2, 3});
    EXPECT_EQ(flat.slope + flat.intercept + flat.rValue + flat.rSquared, 0.0);
}

TEST(Statistics, NormalDistribution) {
    EXPECT_DOUBLE_EQ(Statistics::normalPDF(0, 0, 1), 1 / std::sqrt(2 * M_PI));
    EXPECT_EQ(Statistics::normalCDF(0, 0, 1), 0.5);
    EXPECT_NEAR(Statistics::normalCDF(1, 0, 1), 0.8413, 1e-4);
    for (double sd : {0.0, -1.0}) {
        EXPECT_EQ(Statistics::normalPDF(0, 0, sd), 0.0);
        EXPECT_EQ(Statistics::normalCDF(0, 0, sd), 0.0);
    }
}
