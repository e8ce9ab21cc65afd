/*
 * Implements dense matrix arithmetic over one contiguous row-major array. Element-wise operations
 * and products use that array directly, while determinant, inverse and rank eliminate on a nested
 * copy from toRows, where exchanging two rows just swaps two vectors. Those three share the pivot
 * search and the threshold under which a pivot counts as zero. Operations return new values and
 * leave their operands unchanged.
 */
#include "stdlib/numeric/Matrix.h"

#include "stdlib/numeric/ElementLimit.h"
#include "stdlib/numeric/FixedPoint.h"
#include "stdlib/numeric/ScaledRow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk::stdlib {

namespace {

// An absolute bound that ignores the scale of the matrix: diag(1e-13, 1) gets determinant 0, no
// inverse and rank 1.
constexpr double PIVOT_EPSILON = 1e-12;

// The row at or below `from` with the largest |(row, column)|; the topmost wins ties.
size_t pivotRow(const Matrix::Rows& rows, size_t from, size_t column) {
    size_t best = from;
    for (size_t r = from + 1; r < rows.size(); ++r)
        if (std::fabs(rows[r][column]) > std::fabs(rows[best][column])) best = r;
    return best;
}

} // namespace

// The count is checked before the storage is allocated, so an overflowing product cannot leave a
// small array behind large dimensions.
Matrix::Matrix(uint64_t rows, uint64_t cols, double fill)
    : rows(rows), cols(cols), data(checkedElementCount(rows, cols), fill) {}

Matrix::Matrix(Rows rowList) : rows(rowList.size()), cols(rowList.empty() ? 0 : rowList[0].size()) {
    // The zero fill supplies the padding for short rows: {{1, 2, 3}, {4}} becomes 2x3 with the
    // second row 4, 0, 0.
    data.assign(rows * cols, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        size_t n = std::min<size_t>(rowList[i].size(), cols);
        std::copy_n(rowList[i].begin(), n, data.begin() + std::ptrdiff_t(i * cols));
    }
}

Matrix Matrix::add(const Matrix& other) const {
    // On a shape mismatch the other operand is ignored and the caller gets a plain copy of this
    // matrix.
    if (rows != other.rows || cols != other.cols) return *this;
    Matrix result = *this;
    for (size_t k = 0; k < data.size(); ++k) result.data[k] += other.data[k];
    return result;
}

Matrix Matrix::sub(const Matrix& other) const {
    if (rows != other.rows || cols != other.cols) return *this;
    Matrix result = *this;
    for (size_t k = 0; k < data.size(); ++k) result.data[k] -= other.data[k];
    return result;
}

Matrix Matrix::mul(const Matrix& other) const {
    if (cols != other.rows) return Matrix();
    // The products are accumulated onto these zeros; with an inner dimension of 0 the zeros are
    // the result.
    Matrix result(rows, other.cols, 0.0);
    const size_t n = other.cols;
    // One left element at a time swept over a whole row of the right operand and the result:
    // both are read and written in order, and each sum still runs in increasing k.
    for (size_t i = 0; i < rows; ++i) {
        double* out = result.data.data() + i * n;
        const double* left = data.data() + i * cols;
        for (size_t k = 0; k < cols; ++k) addScaledRow(out, other.data.data() + k * n, left[k], n);
    }
    return result;
}

Matrix Matrix::scale(double factor) const {
    Matrix result = *this;
    for (double& element : result.data) element *= factor;
    return result;
}

Vector Matrix::mulVector(const Vector& vector) const {
    if (vector.components.size() != cols) return Vector();
    std::vector<double> result(rows, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (size_t j = 0; j < cols; ++j) sum += data[i * cols + j] * vector.components[j];
        result[i] = sum;
    }
    return Vector(std::move(result));
}

Matrix Matrix::transpose() const {
    // The result has `rows` columns, hence the stride in the loop: in a 2x3 matrix, element (0, 2)
    // moves from index 2 to index 2 * 2 + 0 = 4.
    Matrix result(cols, rows, 0.0);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < cols; ++j) result.data[j * rows + i] = data[i * cols + j];
    return result;
}

double Matrix::trace() const {
    double sum = 0.0;
    // A matrix that is not square is summed along its diagonal up to the shorter side.
    uint64_t n = std::min(rows, cols);
    for (size_t i = 0; i < n; ++i) sum += data[i * cols + i];
    return sum;
}

double Matrix::determinant() const {
    if (rows != cols || rows == 0) return 0.0;
    Rows work = toRows();
    const size_t n = rows;
    double product = 1.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t candidate = pivotRow(work, i, i);
        if (std::fabs(work[candidate][i]) < PIVOT_EPSILON) return 0.0;
        if (candidate != i) {
            std::swap(work[i], work[candidate]);
            // Each row exchange flips the sign. For {{0, 2}, {3, 4}} the swap gives -1, the pivot
            // 3 makes it -3, and the last element 2 gives -6.
            product = -product;
        }
        const double pivot = work[i][i];
        product *= pivot;
        for (size_t r = i + 1; r < n; ++r) {
            double g = work[r][i] / pivot;
            // Starts right of the pivot column; the stale entries below the pivot are not read
            // again.
            for (size_t k = i + 1; k < n; ++k) work[r][k] -= work[i][k] * g;
        }
    }
    double last = work[n - 1][n - 1];
    if (std::fabs(last) < PIVOT_EPSILON) return 0.0;
    return product * last;
}

Matrix Matrix::inverse() const {
    if (rows != cols || rows == 0) return Matrix();
    const size_t n = rows;
    Rows work = toRows();
    Rows inverse = Matrix(n, n, 0.0).toRows();
    // Starts as the identity and receives each row operation applied to `work`, so it holds the
    // inverse once `work` has been reduced to the identity.
    for (size_t i = 0; i < n; ++i) inverse[i][i] = 1.0;
    // Runs through the last column, unlike the determinant's loop, because each pivot row must be
    // scaled to 1 and its column cleared above as well as below.
    for (size_t i = 0; i < n; ++i) {
        size_t candidate = pivotRow(work, i, i);
        if (std::fabs(work[candidate][i]) < PIVOT_EPSILON) return Matrix();
        if (candidate != i) {
            std::swap(work[i], work[candidate]);
            std::swap(inverse[i], inverse[candidate]);
        }
        // Saved first because the loop overwrites work[i][i] with 1 at k = i, and later divisions
        // still need the old value.
        const double pivot = work[i][i];
        for (size_t k = 0; k < n; ++k) {
            work[i][k] /= pivot;
            inverse[i][k] /= pivot;
        }
        for (size_t r = 0; r < n; ++r) {
            if (r == i) continue;
            // Saved for the same reason: the element becomes 0 at k = i while the rest of the row
            // still needs the factor.
            const double c = work[r][i];
            for (size_t k = 0; k < n; ++k) {
                work[r][k] -= work[i][k] * c;
                inverse[r][k] -= inverse[i][k] * c;
            }
        }
    }
    return Matrix(std::move(inverse));
}

uint64_t Matrix::rank() const {
    if (rows == 0 || cols == 0) return 0;
    Rows work = toRows();
    size_t r = 0;
    // r is both the number of pivots found and the row that takes the next one. A column without a
    // usable pivot is skipped and r stays: {{1, 2}, {2, 4}} reduces to {2, 4} and {0, 0}, so the
    // second column adds nothing and the rank is 1.
    for (size_t j = 0; j < cols && r < rows; ++j) {
        size_t best = pivotRow(work, r, j);
        if (std::fabs(work[best][j]) < PIVOT_EPSILON) continue;
        std::swap(work[best], work[r]);
        for (size_t p = r + 1; p < rows; ++p) {
            double b = work[p][j] / work[r][j];
            for (size_t k = j; k < cols; ++k) work[p][k] -= work[r][k] * b;
        }
        ++r;
    }
    return r;
}

Matrix::Rows Matrix::toRows() const {
    Rows result(rows);
    for (size_t i = 0; i < rows; ++i)
        result[i].assign(data.begin() + std::ptrdiff_t(i * cols), data.begin() + std::ptrdiff_t((i + 1) * cols));
    return result;
}

std::string Matrix::toString() const {
    std::string text = "Matrix(" + std::to_string(rows) + "x" + std::to_string(cols) + "):\n";
    std::string number;
    for (size_t i = 0; i < rows; ++i) {
        text += "  [";
        for (size_t j = 0; j < cols; ++j) {
            if (j) text += ", ";
            // appendFixed4 appends, so the reused buffer must be emptied for each element.
            number.clear();
            appendFixed4(number, data[i * cols + j], true);
            // Pads on the left to eight characters: 1.5 prints as "1.5000" after two spaces.
            // Longer numbers are not cut and push their row wider.
            if (number.size() < 8) text.append(8 - number.size(), ' ');
            text += number;
        }
        text += "]\n";
    }
    return text;
}

} // namespace vesk::stdlib
