/*
 * Checks Vector arithmetic, geometry and text on small hand-worked inputs. Operands of different
 * lengths are accepted: sums, differences, dot products and distances stop at the shorter one,
 * while norms still use the full vector. Zero or empty vectors give zeros or empty results instead
 * of dividing by a zero norm.
 */
#include "stdlib/numeric/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

using vesk::stdlib::Vector;

namespace {
Vector v(std::vector<double> c) { return Vector(std::move(c)); }
} // namespace

TEST(Vector, CombinesOverTheShorterLength) {
    EXPECT_EQ(v({1, 2, 3}).add(v({10, 20})).components, (std::vector<double>{11, 22}));
    EXPECT_EQ(v({1, 2, 3}).sub(v({1, 2})).components, (std::vector<double>{0, 0}));
    EXPECT_EQ(v({1, 2, 3}).dot(v({4, 5})), 14.0);
    EXPECT_EQ(v({1, 2, 3}).distanceTo(v({1, 2})), 0.0);
    EXPECT_EQ(v({}).dot(v({1})), 0.0);
}

TEST(Vector, CrossPadsAndCutsToThreeComponents) {
    EXPECT_EQ(v({1, 0}).cross(v({0, 1})).components, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(v({1, 0, 0, 7}).cross(v({0, 1, 0, 9})).components, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(v({}).cross(v({})).components, (std::vector<double>{0, 0, 0}));
}

TEST(Vector, NormalizeMultipliesByTheReciprocal) {
    EXPECT_EQ(v({3, 4}).normalize().components, (std::vector<double>{3 * 0.2, 4 * 0.2}));
    // Multiplying 3 by the rounded 1/5 ends one bit above 0.6, whereas dividing 3 by 5 would give
    // 0.6.
    EXPECT_EQ(v({3, 4}).normalize().components[0], 0.6000000000000001);
    EXPECT_EQ(v({0, 0}).normalize().components, (std::vector<double>{0, 0}));
    EXPECT_TRUE(v({}).normalize().components.empty());
}

TEST(Vector, AnglesClampAndSkipZeroNorms) {
    EXPECT_EQ(v({1, 0}).angleTo(v({0, 0})), 0.0);
    EXPECT_DOUBLE_EQ(v({1, 0}).angleTo(v({-1, 0})), M_PI);
    EXPECT_DOUBLE_EQ(v({1, 0, 5}).angleTo(v({1, 0})), std::acos(1 / std::sqrt(26.0)));
    // Rounding can push the cosine of equal vectors just above 1, where acos returns NaN; clamping
    // yields exactly 0.
    EXPECT_EQ(v({0.1, 0.2, 0.3}).angleTo(v({0.1, 0.2, 0.3})), 0.0);
}

TEST(Vector, ProjectionAndReflection) {
    EXPECT_EQ(v({1, 2, 3}).projectOn(v({0, 0})).components, (std::vector<double>{0, 0, 0}));
    // The factor is 6 / 4 = 1.5, and the result takes the length of the target, not of the
    // projected vector.
    EXPECT_EQ(v({3, 4}).projectOn(v({2, 0, 0})).components, (std::vector<double>{3, 0, 0}));
    // The normal is scaled to {0, 1} first; the dot product is then -1, and {1, -1} + 2 * {0, 1} =
    // {1, 1}.
    EXPECT_EQ(v({1, -1}).reflect(v({0, 2})).components, (std::vector<double>{1, 1}));
    EXPECT_TRUE(v({1, -1}).reflect(v({})).components.empty());
}

TEST(Vector, TextFormKeepsSignsAndSpecialValues) {
    EXPECT_EQ(v({}).toString(), "Vector([])");
    EXPECT_EQ(v({1, 2.5}).toString(), "Vector([1.0000, 2.5000])");
    EXPECT_EQ(v({0, 1}).neg().toString(), "Vector([-0.0000, -1.0000])");
    EXPECT_EQ(v({1e20, INFINITY, -INFINITY, -NAN}).toString(),
              "Vector([100000000000000000000.0000, inf, -inf, nan])");
}
