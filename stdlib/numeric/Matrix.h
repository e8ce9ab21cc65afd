#pragma once

#include "stdlib/numeric/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::stdlib {

// A dense real matrix, elements in row-major order: (i, j) is data[i * cols + j]. A wrong
// shape or a singular matrix gives a defined result (a copy, the empty matrix, 0); only the
// element storage may fail (length or allocation error).
class Matrix {
public:
    using Rows = std::vector<std::vector<double>>;

    Matrix() = default;
    // rows x cols copies of `fill`; more than 2^60 - 1 elements (or an overflowing product)
    // fail with a length error.
    Matrix(uint64_t rows, uint64_t cols, double fill);
    // The first row fixes the column count; shorter rows are padded with zeros, longer ones cut.
    explicit Matrix(Rows rowList);

    Matrix add(const Matrix& other) const;
    Matrix sub(const Matrix& other) const;
    // The empty matrix when the inner dimensions differ.
    Matrix mul(const Matrix& other) const;
    Matrix scale(double factor) const;
    // An empty vector when the vector's length is not `cols`.
    Vector mulVector(const Vector& vector) const;
    Matrix transpose() const;
    double trace() const;
    double determinant() const;
    // The empty matrix when not square, empty or singular.
    Matrix inverse() const;
    uint64_t rank() const;
    Rows toRows() const;
    std::string toString() const;

    double at(uint64_t row, uint64_t col) const { return data[row * cols + col]; }

    uint64_t rows = 0;
    uint64_t cols = 0;
    std::vector<double> data;
};

} // namespace vesk::stdlib
