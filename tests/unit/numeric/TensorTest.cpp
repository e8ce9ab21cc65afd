/*
 * Checks Tensor construction, element access, arithmetic and text, and the random draws beneath
 * it. A tensor pairs a shape with a flat data vector whose length may differ from what the shape
 * implies, and many expectations settle what happens then: missing elements read as 0 and surplus
 * ones are kept. Mismatched operands yield zeros or the old shape, while shapes or ranges that
 * cannot be held throw std::length_error. Only one test may draw from the process-wide generators,
 * since its expected numbers depend on the draws made before.
 */
#include "stdlib/numeric/RandomDraws.h"
#include "stdlib/numeric/Tensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using vesk::stdlib::RandomDraws;
using vesk::stdlib::Tensor;

namespace {
Tensor t(std::vector<double> data) {
    // The size must be read before the vector is moved: arguments may be evaluated in any order,
    // so data.size() inside the call could see an emptied vector.
    uint64_t n = data.size();
    return Tensor({n}, std::move(data));
}
} // namespace

TEST(Tensor, ConstructionPadsButNeverShortens) {
    // A shape without dimensions is a scalar: the product of no sizes is 1, so it holds one
    // element.
    EXPECT_EQ(Tensor::zeros({}).data, (std::vector<double>{0}));
    EXPECT_TRUE(Tensor::ones({2, 0}).data.empty());
    EXPECT_EQ(Tensor({2, 2}, {1, 2}).data, (std::vector<double>{1, 2, 0, 0}));
    Tensor longer({2}, {1, 2, 3});
    EXPECT_EQ(longer.flatten().shape, (Tensor::Shape{3}));
    EXPECT_EQ(longer.sum(), 6.0);
    EXPECT_EQ(Tensor::eye(3).data, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Tensor::eye(0).shape, (Tensor::Shape{0, 0}));
    EXPECT_EQ(Tensor({2, 3}, {}).strides, (Tensor::Shape{3, 1}));
}

TEST(Tensor, ArangeAccumulatesItsStep) {
    EXPECT_EQ(Tensor::arange(0, 5, 1).data, (std::vector<double>{0, 1, 2, 3, 4}));
    // A step of 0 is taken as 1, which avoids a range that never advances.
    EXPECT_EQ(Tensor::arange(0, 5, 0).data, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Tensor::arange(5, 0, -1.5).data, (std::vector<double>{5, 3.5, 2, 0.5}));
    EXPECT_EQ(Tensor::arange(5, 0, 1).shape, (Tensor::Shape{0}));
    // Adding 0.1 ten times gives 0.9999999999999999, still below the stop, so an eleventh value is
    // included. Computing i * 0.1 instead would reach 1 and end after ten.
    EXPECT_EQ(Tensor::arange(0, 1, 0.1).data.size(), 11u);
    EXPECT_EQ(Tensor::arange(0, 1, 0.1).data.back(), 0.9999999999999999);
    // The start is accepted, but the next value is NaN, fails the comparison with the stop and
    // ends the range.
    EXPECT_EQ(Tensor::arange(5, 0, NAN).data, (std::vector<double>{5}));
    EXPECT_TRUE(Tensor::arange(NAN, 5, 1).data.empty());
}

TEST(Tensor, ArangeThatNeverReachesItsStopIsRefused) {
    EXPECT_THROW(Tensor::arange(0, INFINITY, 1), std::length_error);
    // Doubles near 1e20 lie thousands apart, so adding 1 changes nothing and a plain loop would
    // never end.
    EXPECT_THROW(Tensor::arange(1e20, 1e20 + 1e6, 1), std::length_error);
    EXPECT_THROW(Tensor::arange(0, 1, 1e-300), std::length_error);
}

// The refusal says what is wrong with the range, wherever along it the step stops moving.
TEST(Tensor, ArangeRefusalsNameTheRangeAndWhy) {
    const double big = 9007199254740992.0; // 2^53: doubles from here on lie 2 apart
    struct Case {
        double start, stop, step;
        const char* message;
    };
    const Case cases[] = {
        {big, big + 4, 1, "arange: a step of 1 does not change 9007199254740992"},
        {-big, -big - 4, -1, "arange: a step of -1 does not change -9007199254740992"},
        {big - 2, big + 4, 1, "arange: a step of 1 does not change 9007199254740992"}, // after two values
        {1, 2, 1e-17, "arange: a step of 1e-17 does not change 1"},
        {0, INFINITY, 1, "arange(0, inf, 1) never reaches its stop"},
        {0, 1e300, 1, "arange(0, 1e+300, 1) would hold 1e+300 values, more than memory holds"},
    };
    for (const Case& c : cases) {
        try {
            Tensor::arange(c.start, c.stop, c.step);
            ADD_FAILURE() << "no refusal for " << c.message;
        } catch (const std::length_error& error) {
            // Calling rfind with position 0 tests for a prefix, so the error may carry further
            // text after the expected message.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // Where the step still moves every value short of the stop, the range is made.
    EXPECT_EQ(Tensor::arange(big - 2, big, 1).data, (std::vector<double>{big - 2, big - 1}));
    // A step of 2 equals the spacing of doubles from 2^53 on, so each addition still moves the
    // value.
    EXPECT_EQ(Tensor::arange(big, big + 4, 2).data, (std::vector<double>{big, big + 2}));
    EXPECT_EQ(Tensor::arange(big + 2, big, -2).data, (std::vector<double>{big + 2}));
}

TEST(Tensor, IndicesFormOneFlatIndex) {
    Tensor a = Tensor::arange(0, 6, 1).reshape({2, 3});
    // The strides are 3 and 1, so {1, 2} means 1 * 3 + 2 = 5. Only the flat index is checked: {0,
    // 4} runs on into the second row, {2, 0} gives 6, past the end, and reads 0.
    EXPECT_EQ(a.get({1, 2}), 5.0);
    EXPECT_EQ(a.get({0, 4}), 4.0);
    EXPECT_EQ(a.get({1}), 3.0);
    EXPECT_EQ(a.get({2, 0}), 0.0);
    // The flat index is 5 * 3 + 5 = 20, outside the six elements, so the write is ignored.
    a.set({5, 5}, 1);
    EXPECT_EQ(a.data, (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

TEST(Tensor, BroadcastByTheOtherDataLength) {
    EXPECT_EQ(t({1, 2, 3}).add(t({10})).data, (std::vector<double>{11, 12, 13}));
    // Only a single-element operand is repeated. Otherwise positions it lacks become 0, not the
    // left value, and the result keeps the left length.
    EXPECT_EQ(t({1, 2, 3}).add(t({10, 20})).data, (std::vector<double>{11, 22, 0}));
    EXPECT_EQ(t({1, 2}).add(t({10, 20, 30})).data, (std::vector<double>{11, 22}));
    EXPECT_EQ(t({1, 2, 3}).sub(t({1})).data, (std::vector<double>{0, 1, 2}));
    // A zero divisor is replaced by 1e-12, giving 2 / 1e-12 = 2e12. The next line shows that other
    // divisors are not shifted: 4 / 2 stays exactly 2.
    EXPECT_EQ(t({2, 4}).div(t({0})).data, (std::vector<double>{2e12, 4e12}));
    EXPECT_EQ(t({2, 4}).div(t({0, 2})).data, (std::vector<double>{2e12, 2}));
}

TEST(Tensor, ProductsViewOperandsAsMatrices) {
    Tensor a = Tensor::arange(1, 7, 1).reshape({2, 3});
    EXPECT_EQ(a.matmul(Tensor::ones({3, 4})).shape, (Tensor::Shape{2, 4}));
    EXPECT_EQ(a.matmul(Tensor::ones({3, 4})).data[0], 6.0);
    // The inner sizes 3 and 2 disagree; the result keeps the outer sizes 2 and 3 and is filled
    // with zeros.
    Tensor mismatch = a.matmul(a);
    EXPECT_EQ(mismatch.shape, (Tensor::Shape{2, 3}));
    EXPECT_EQ(mismatch.sum(), 0.0);
    EXPECT_EQ(t({1, 2, 3}).matmul(Tensor::ones({3, 2})).shape, (Tensor::Shape{1, 2}));
    EXPECT_EQ(Tensor::ones({2, 1}).matmul(t({1, 2, 3})).shape, (Tensor::Shape{2, 3}));
    Tensor dot = t({1, 2, 3}).dot(t({4, 5, 6}));
    EXPECT_EQ(dot.shape, (Tensor::Shape{1}));
    EXPECT_EQ(dot.data, (std::vector<double>{32}));
}

TEST(Tensor, ProductsOfTensorsHoldingFewerElementsThanTheirViewReadNothingPastTheData) {
    // The first two sizes present a 2x3 matrix, but the trailing 0 leaves no data behind it. The
    // product must treat the absent elements as 0.
    Tensor hollow({2, 3, 0}, {});
    Tensor product = hollow.matmul(Tensor::ones({3, 2}));
    EXPECT_EQ(product.shape, (Tensor::Shape{2, 2}));
    EXPECT_EQ(product.sum(), 0.0);
    EXPECT_EQ(Tensor::ones({2, 3}).matmul(Tensor({3, 2, 0}, {})).sum(), 0.0);
}

TEST(Tensor, ShapesWhoseSizesMultiplyPastTheLimitAreRefused) {
    EXPECT_THROW(Tensor({2, uint64_t(-1)}, {}), std::length_error);
    // 2^63 * 2 wraps to 0 in 64 bits, so the limit has to be checked before multiplying.
    EXPECT_THROW(Tensor({uint64_t(1) << 63, 2}, {}), std::length_error);
    EXPECT_THROW(Tensor::eye(uint64_t(-1)), std::length_error);
    EXPECT_EQ(Tensor({uint64_t(1) << 40, 0}, {}).transpose().shape, (Tensor::Shape{0, uint64_t(1) << 40}));
    Tensor a = Tensor::zeros({2, 3});
    EXPECT_EQ(a.reshape({uint64_t(1) << 63, 2}).shape, (Tensor::Shape{2, 3}));
}

TEST(Tensor, ShapeOperations) {
    Tensor a = Tensor::arange(0, 6, 1).reshape({2, 3});
    Tensor tr = a.transpose();
    EXPECT_EQ(tr.shape, (Tensor::Shape{3, 2}));
    EXPECT_EQ(tr.data, (std::vector<double>{0, 3, 1, 4, 2, 5}));
    Tensor cube = Tensor::arange(0, 24, 1).reshape({2, 3, 4}).transpose();
    EXPECT_EQ(cube.shape, (Tensor::Shape{4, 3, 2}));
    // With three dimensions the shape is reversed but index 1 still holds 1; carrying the elements
    // along with the axes would put 12 there.
    EXPECT_EQ(cube.data[1], 1.0);
    EXPECT_EQ(a.reshape({4}).shape, (Tensor::Shape{2, 3}));
}

TEST(Tensor, MapsAndReductions) {
    // exp(1000) overflows to infinity and would leave NaN, so the inputs must be shifted down, for
    // example by their maximum, before exponentiating.
    EXPECT_EQ(t({1000, 1000}).softmax().data, (std::vector<double>{0.5, 0.5}));
    EXPECT_TRUE(t({}).softmax().data.empty());
    EXPECT_EQ(t({0, -1}).log().data[1], std::log(1e-12));
    EXPECT_EQ(t({-4, 9}).sqrt().data, (std::vector<double>{0, 3}));
    EXPECT_EQ(t({-1, 2}).relu().data, (std::vector<double>{0, 2}));
    EXPECT_FALSE(std::signbit(t({-0.0}).relu().data[0]));
    EXPECT_EQ(t({}).mean(), 0.0);
    EXPECT_EQ(t({3, -1, 2}).min(), -1.0);
    EXPECT_EQ(t({3, 4}).norm(), 5.0);
}

TEST(Tensor, TextShowsEightElements) {
    EXPECT_EQ(Tensor::zeros({2, 3}).toString(),
              "Tensor(shape=[2, 3], [0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000])");
    EXPECT_EQ(Tensor::zeros({}).toString(), "Tensor(shape=[], [0.0000])");
    EXPECT_EQ(Tensor::zeros({0}).toString(), "Tensor(shape=[0], [])");
    EXPECT_EQ(Tensor::arange(0, 10, 1).toString(),
              "Tensor(shape=[10], [0.0000, 1.0000, 2.0000, 3.0000, 4.0000, 5.0000, 6.0000, 7.0000, ...])");
}

// Both generators are process-wide: this is the only test that draws from them.
TEST(Tensor, SeededGeneratorsContinueAcrossCalls) {
    Tensor u = Tensor::rand({3});
    EXPECT_EQ(u.data[0], 0.75515553295453897);
    EXPECT_EQ(u.toString(), "Tensor(shape=[3], [0.7552, 0.6390, 0.7521])");
    // The expected numbers hold only for this order of calls: the second randn continues where the
    // first stopped.
    EXPECT_EQ(Tensor::randn({3}).toString(), "Tensor(shape=[3], [0.6121, 1.7490, 1.1390])");
    EXPECT_EQ(Tensor::randn({1}).toString(), "Tensor(shape=[1], [-1.1768])");
}

TEST(RandomDraws, IntegersStayInTheirRange) {
    std::mt19937_64 engine(1);
    for (int i = 0; i < 2000; ++i) {
        int64_t x = RandomDraws::integer(engine, -10, 100);
        EXPECT_GE(x, -10);
        EXPECT_LE(x, 100);
        EXPECT_EQ(RandomDraws::integer(engine, 3, 3), 3);
    }
    std::mt19937_64 a(5), b(5);
    // The full range has 2^64 values, a count that wraps to 0 in 64 bits. Here one raw draw is
    // added to the minimum; b has the same seed as a, so it reproduces that draw.
    EXPECT_EQ(RandomDraws::integer(a, INT64_MIN, INT64_MAX), int64_t(uint64_t(INT64_MIN) + b()));
    double u = RandomDraws::canonical(engine);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}
