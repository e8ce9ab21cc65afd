#pragma once

#include "stdlib/numeric/Matrix.h"
#include "stdlib/numeric/Vector.h"

#include <cstdint>

namespace vesk::stdlib {

// Special matrices, the solution of square linear systems and free forms of the matrix
// operations. Angles are in radians.
class Algebra {
public:
    static Matrix identity(uint64_t n);
    static Matrix zeros(uint64_t rows, uint64_t cols);
    static Matrix transpose(const Matrix& m) { return m.transpose(); }
    static double trace(const Matrix& m) { return m.trace(); }
    static double determinant(const Matrix& m) { return m.determinant(); }
    static Matrix inverse(const Matrix& m) { return m.inverse(); }
    static uint64_t rank(const Matrix& m) { return m.rank(); }
    // x with a * x = b; an empty vector when a is not square, the lengths differ, n is 0 or a
    // pivot falls below 1e-12.
    static Vector solve(const Matrix& a, const Vector& b);
    static Matrix rotation2D(double angle);
    static Matrix rotation3DX(double angle);
    static Matrix rotation3DY(double angle);
    static Matrix rotation3DZ(double angle);
};

} // namespace vesk::stdlib
