/*
 * Builds special matrices and solves square linear systems. The solver works on copies of its
 * inputs: elimination with partial pivoting makes the matrix upper triangular while the right-hand
 * side takes the same steps, then back substitution finds the unknowns from last to first.
 */
#include "stdlib/numeric/Algebra.h"

#include <cmath>
#include <utility>

namespace vesk::stdlib {

Matrix Algebra::identity(uint64_t n) {
    Matrix result(n, n, 0.0);
    for (uint64_t i = 0; i < n; ++i) result.data[i * n + i] = 1.0;
    return result;
}

Matrix Algebra::zeros(uint64_t rows, uint64_t cols) { return Matrix(rows, cols, 0.0); }

Vector Algebra::solve(const Matrix& a, const Vector& b) {
    const size_t n = a.rows;
    if (a.rows != a.cols || n != b.components.size() || n == 0) return Vector();
    Matrix::Rows m = a.toRows();
    std::vector<double> rhs = b.components;
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t candidate = i;
        for (size_t r = i + 1; r < n; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[candidate][i])) candidate = r;
        if (std::fabs(m[candidate][i]) < 1e-12) return Vector();
        if (candidate != i) {
            std::swap(m[i], m[candidate]);
            std::swap(rhs[i], rhs[candidate]);
        }
        for (size_t r = i + 1; r < n; ++r) {
            double factor = m[r][i] / m[i][i];
            // Column i is left uncleared, since later steps read only columns to its right. For
            // rows {2, 1 | 4} and {4, 4 | 12} the second becomes the pivot, factor is 0.5, the
            // other turns into -1 | -2, and x is (1, 2).
            for (size_t k = i + 1; k < n; ++k) m[r][k] -= m[i][k] * factor;
            rhs[r] -= factor * rhs[i];
        }
    }
    // The loop above stops before the last pivot, so it is tested here; for n = 1 this is the only
    // test.
    if (std::fabs(m[n - 1][n - 1]) < 1e-12) return Vector();
    std::vector<double> x(n, 0.0);
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (size_t i = n; i-- > 0;) {
        double value = rhs[i];
        for (size_t c = i + 1; c < n; ++c) value -= x[c] * m[i][c];
        x[i] = value / m[i][i];
    }
    return Vector(std::move(x));
}

Matrix Algebra::rotation2D(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Matrix(Matrix::Rows{{c, -s}, {s, c}});
}

Matrix Algebra::rotation3DX(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Matrix(Matrix::Rows{{1, 0, 0}, {0, c, -s}, {0, s, c}});
}

Matrix Algebra::rotation3DY(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Matrix(Matrix::Rows{{c, 0, s}, {0, 1, 0}, {-s, 0, c}});
}

Matrix Algebra::rotation3DZ(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Matrix(Matrix::Rows{{c, -s, 0}, {s, c, 0}, {0, 0, 1}});
}

} // namespace vesk::stdlib
