/*
 * Exercises Matrix and the Algebra helpers by comparing exact elements, shapes, text and thrown
 * errors. Elements sit row after row in one flat vector, so most checks read `data` together with
 * `rows` and `cols`. Mismatched shapes and pivots that are too small come back as ordinary values,
 * such as a zero, a matrix without rows or an empty vector, while sizes past the element limit
 * throw. The tests share no state and can run in any order.
 */
#include "stdlib/numeric/Algebra.h"
#include "stdlib/numeric/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using vesk::stdlib::Algebra;
using vesk::stdlib::Matrix;
using vesk::stdlib::Vector;

TEST(Matrix, RowsArePaddedOrCutByTheFirstRow) {
    // The first row fixes the width at 3, so {4} becomes 4, 0, 0. In b below the width is 1, and
    // the trailing 3 is dropped.
    Matrix a(Matrix::Rows{{1, 2, 3}, {4}});
    EXPECT_EQ(a.rows, 2u);
    EXPECT_EQ(a.cols, 3u);
    EXPECT_EQ(a.data, (std::vector<double>{1, 2, 3, 4, 0, 0}));
    Matrix b(Matrix::Rows{{1}, {2, 3}});
    EXPECT_EQ(b.data, (std::vector<double>{1, 2}));
    Matrix c(Matrix::Rows{{}, {1, 2}});
    EXPECT_EQ(c.rows, 2u);
    EXPECT_EQ(c.toString(), "Matrix(2x0):\n  []\n  []\n");
    EXPECT_EQ(Matrix(Matrix::Rows{}).toString(), "Matrix(0x0):\n");
}

TEST(Matrix, MismatchedShapesGiveTheirDefinedResults) {
    Matrix a(Matrix::Rows{{1, 2}, {3, 4}}), b(2, 3, 1.0);
    EXPECT_EQ(a.add(b).data, a.data);
    EXPECT_EQ(a.sub(b).data, a.data);
    EXPECT_EQ(b.mul(b).rows, 0u);
    // An inner size of 0 still matches: the 3x4 result consists of twelve empty sums, hence zeros.
    Matrix zeros = Matrix(3, 0, 0).mul(Matrix(0, 4, 0));
    EXPECT_EQ(zeros.rows, 3u);
    EXPECT_EQ(zeros.cols, 4u);
    EXPECT_EQ(zeros.data, std::vector<double>(12, 0.0));
    EXPECT_TRUE(a.mulVector(Vector({1, 2, 3})).components.empty());
}

TEST(Matrix, ProductSumsInIncreasingInnerIndex) {
    Matrix a(Matrix::Rows{{1, 2, 3}, {4, 5, 6}}), b(Matrix::Rows{{7, 8}, {9, 10}, {11, 12}});
    EXPECT_EQ(a.mul(b).data, (std::vector<double>{58, 64, 139, 154}));
    EXPECT_EQ(a.transpose().data, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    // On a 2x3 matrix the diagonal ends at the shorter side: 1 + 5 = 6.
    EXPECT_EQ(a.trace(), 6.0);
}

TEST(Matrix, EliminationsUseTheirPivotThreshold) {
    EXPECT_EQ(Matrix().determinant(), 0.0);
    EXPECT_EQ(Matrix(Matrix::Rows{{0, 1}, {1, 0}}).determinant(), -1.0);
    EXPECT_EQ(Matrix(Matrix::Rows{{1, 2}, {2, 4}}).determinant(), 0.0);
    // The rows are independent, but a pivot of 1e-13 counts as zero, so all three methods treat
    // the matrix as singular.
    Matrix tiny(Matrix::Rows{{1e-13, 0}, {0, 1e-13}});
    EXPECT_EQ(tiny.determinant(), 0.0);
    EXPECT_EQ(tiny.inverse().rows, 0u);
    EXPECT_EQ(tiny.rank(), 0u);
    EXPECT_EQ(Matrix(Matrix::Rows{{2}}).inverse().data, (std::vector<double>{0.5}));
    EXPECT_EQ(Matrix(2, 3, 1).inverse().rows, 0u);
    EXPECT_EQ(Matrix(Matrix::Rows{{1, 2}, {2, 4}}).rank(), 1u);
    EXPECT_EQ(Matrix(3, 1, 0).rank(), 0u);
    EXPECT_EQ(Matrix(Matrix::Rows{{0, 0, 1}}).rank(), 1u);
    Matrix inv = Matrix(Matrix::Rows{{4, 7}, {2, 6}}).inverse();
    EXPECT_NEAR(inv.data[0], 0.6, 1e-15);
    EXPECT_NEAR(inv.data[3], 0.4, 1e-15);
}

TEST(Matrix, ElementFieldsAreEightWideAndNeverCut) {
    Matrix a(Matrix::Rows{{1, 2}, {3, -4.5}});
    EXPECT_EQ(a.toString(), "Matrix(2x2):\n  [  1.0000,   2.0000]\n  [  3.0000,  -4.5000]\n");
    EXPECT_EQ(Matrix(Matrix::Rows{{-0.0, -100.5, -NAN}}).toString(), "Matrix(1x3):\n  [ -0.0000, -100.5000,     -nan]\n");
}

TEST(Matrix, SizesBeyondTheElementLimitFailWithTheLengthError) {
    // Multiplied in 64 bits these sizes wrap, the second pair to exactly 0, so a limit check on
    // the finished product would let it through.
    EXPECT_THROW(Matrix(uint64_t(-1), 3, 0), std::length_error);
    EXPECT_THROW(Matrix(uint64_t(1) << 32, uint64_t(1) << 32, 0), std::length_error);
    EXPECT_THROW(Algebra::identity(uint64_t(1) << 32), std::length_error);
    EXPECT_EQ(Algebra::zeros(0, 5).cols, 5u);
}

TEST(Algebra, SolveByEliminationOrRefuse) {
    EXPECT_EQ(Algebra::solve(Matrix(Matrix::Rows{{2}}), Vector({4})).components, (std::vector<double>{2}));
    // The zero in the top left corner forces a row exchange before elimination can divide.
    EXPECT_EQ(Algebra::solve(Matrix(Matrix::Rows{{0, 1}, {1, 0}}), Vector({3, 5})).components,
              (std::vector<double>{5, 3}));
    EXPECT_EQ(Algebra::solve(Matrix(Matrix::Rows{{2, 0}, {0, 4}}), Vector({2, 8})).components,
              (std::vector<double>{1, 2}));
    EXPECT_TRUE(Algebra::solve(Matrix(Matrix::Rows{{1, 2}, {2, 4}}), Vector({1, 2})).components.empty());
    EXPECT_TRUE(Algebra::solve(Matrix(2, 2, 1), Vector({1, 2, 3})).components.empty());
    EXPECT_TRUE(Algebra::solve(Matrix(2, 3, 1), Vector({1, 2})).components.empty());
    EXPECT_TRUE(Algebra::solve(Matrix(Matrix::Rows{{1e-13, 0}, {0, 1e-13}}), Vector({1, 1})).components.empty());
}

TEST(Algebra, RotationsTurnTheFirstAxisTowardTheSecond) {
    Matrix r = Algebra::rotation2D(0);
    // The element is -sin(0), and EXPECT_EQ treats -0.0 and 0.0 as equal, so only the sign bit
    // tells them apart.
    EXPECT_TRUE(std::signbit(r.data[1]));
    EXPECT_EQ(r.toString(), "Matrix(2x2):\n  [  1.0000,  -0.0000]\n  [  0.0000,   1.0000]\n");
    Vector turned = Algebra::rotation3DZ(0.5).mulVector(Vector({1, 0, 0}));
    EXPECT_EQ(turned.components, (std::vector<double>{std::cos(0.5), std::sin(0.5), 0}));
    EXPECT_EQ(Algebra::identity(0).rows, 0u);
}
