// Matrix script objects: one instance per matrix, its methods sharing the native matrix.
#include "runtime/native/ObjectBuilder.h"
#include "runtime/native/AccountedPayload.h"
#include "stdlib/numeric/bindings/CombineOrCopy.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Matrix;
using Args = std::vector<Value>;

namespace {

// Gives the form used in error messages, such as "2x3" for two rows and three columns.
std::string shapeOf(const Matrix& m) { return std::to_string(m.rows) + "x" + std::to_string(m.cols); }
bool sameShape(const Matrix& a, const Matrix& b) { return a.rows == b.rows && a.cols == b.cols; }
// The rule for a product: a 2x3 matrix fits a 3x4 one because 3 equals 3, while two 2x3 matrices
// do not fit each other.
bool chained(const Matrix& a, const Matrix& b) { return a.cols == b.rows; }

} // namespace

// The pointer shares the matrix with the script object and is no copy, so a later "set" on that
// object shows through it.
std::shared_ptr<Matrix> getMatrixHelper(const Value& value) { return NumericArgs::heldIn<Matrix>(value); }

Value makeMatrix(Interpreter& interp, Matrix matrix) {
    // The size must be taken before the move in the next statement, which leaves this parameter
    // without its storage. Capacity is what counts, not length: room for 10,000 doubles of 8 bytes
    // is 80,000 bytes.
    uint64_t bytes = matrix.data.capacity() * sizeof(double);
    // The holder and the method closures share this pointer, so the native matrix lives until the
    // last of them is gone. Its deleter then gives the same byte count back to the collector,
    // which must still exist at that point.
    std::shared_ptr<Matrix> m = accountedPayload(interp, std::move(matrix), bytes);
    Interpreter* in = &interp;
    // Common wiring for add, sub and mul: the rule is checked before the operation runs, and the
    // result goes through makeMatrix into a new script object, leaving both operands as they were.
    auto withOther = [&interp, m](Matrix (Matrix::*op)(const Matrix&) const, ShapeRule<Matrix> rule) {
        return combineOrCopy(interp, m, op, &makeMatrix, std::optional(rule));
    };
    return ObjectBuilder(interp, "Matrix")
        .holder(m, "Matrix")
        .function("rows", [m](const Args&) { return Value::fromInt(int64_t(m->rows)); })
        .function("cols", [m](const Args&) { return Value::fromInt(int64_t(m->cols)); })
        .function("get",
                  [m](const Args& args) {
                      if (args.size() < 2) return Value::fromFloat(0.0);
                      // A negative index needs no test of its own: -1 becomes the largest unsigned
                      // 64-bit value and fails the range comparison. A Float is truncated, so 1.9
                      // reads index 1.
                      uint64_t row = NumericArgs::count(args, 0), col = NumericArgs::count(args, 1);
                      return Value::fromFloat(row < m->rows && col < m->cols ? m->at(row, col) : 0.0);
                  })
        .function("set",
                  [m](const Args& args) {
                      // Too few arguments and an index out of range are both ignored without an
                      // error, and the script gets the same empty value as after a successful
                      // write.
                      if (args.size() < 3) return Value();
                      uint64_t row = NumericArgs::count(args, 0), col = NumericArgs::count(args, 1);
                      // Elements lie row after row: in a 2x3 matrix, row 1 and column 2 give 1 * 3
                      // + 2 = 5, the last of six. The write happens in place and never resizes the
                      // storage, so the byte count noted above still holds.
                      if (row < m->rows && col < m->cols) m->data[row * m->cols + col] = NumericArgs::toNumber(args[2]);
                      return Value();
                  })
        .function("add", withOther(&Matrix::add, {"Matrix.add", sameShape, shapeOf}))
        .function("sub", withOther(&Matrix::sub, {"Matrix.sub", sameShape, shapeOf}))
        .function("mul", withOther(&Matrix::mul, {"Matrix.mul", chained, shapeOf}))
        .function("scale",
                  [m, in](const Args& args) {
                      // Without an argument the factor is 1.0, which gives a new matrix with the
                      // same values.
                      return makeMatrix(*in, m->scale(args.empty() ? 1.0 : NumericArgs::toNumber(args[0])));
                  })
        .function("mulVector",
                  [m, in](const Args& args) {
                      auto v = args.empty() ? nullptr : NumericArgs::heldIn<stdlib::Vector>(args[0]);
                      // Only a real Vector object is checked for length; a 2x3 matrix needs three
                      // components. A missing or different argument is no error and gives the
                      // empty vector below.
                      if (v && v->components.size() != m->cols)
                          native::throwError(*in, "Matrix.mulVector: shapes " + shapeOf(*m) + " and a vector of " +
                                         std::to_string(v->components.size()) + " do not fit");
                      return makeVector(*in, v ? m->mulVector(*v) : stdlib::Vector());
                  })
        .function("transpose", [m, in](const Args&) { return makeMatrix(*in, m->transpose()); })
        .function("determinant", [m](const Args&) { return Value::fromFloat(m->determinant()); })
        .function("inverse", [m, in](const Args&) { return makeMatrix(*in, m->inverse()); })
        .function("trace", [m](const Args&) { return Value::fromFloat(m->trace()); })
        .function("rank", [m](const Args&) { return Value::fromInt(int64_t(m->rank())); })
        .function("toRows",
                  [m, in](const Args&) {
                      // Until the outer array exists, the row arrays are referenced only from a
                      // local C++ vector, which the collector does not know. Rooting each one
                      // keeps it alive while the next row and the outer array are allocated.
                      native::TempRoots roots(*in);
                      std::vector<Value> rows;
                      rows.reserve(m->rows);
                      for (const std::vector<double>& row : m->toRows())
                          rows.push_back(roots.push(NumericArgs::floatArray(*in, row)));
                      return native::makeArray(*in, std::move(rows));
                  })
        .function("toString", [m, in](const Args&) { return native::makeString(*in, m->toString()); })
        .value();
}

} // namespace vesk
