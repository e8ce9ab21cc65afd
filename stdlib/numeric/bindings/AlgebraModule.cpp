// The algebra module: matrices, linear systems and rotations.
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/numeric/Algebra.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericModules.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Algebra;
using stdlib::Matrix;
using Args = std::vector<Value>;

namespace {

// From dimensions and a fill, or from an array of row arrays; the empty matrix otherwise.
Matrix matrixFrom(const Args& args) {
    // Only a number in first place, followed by a second argument, selects the dimension form. A
    // lone number falls through to the array reading below, is no array, and gives the empty
    // matrix.
    if (args.size() >= 2 && args[0].isNumber()) {
        // A second argument that is not a number gives the empty matrix here; count() would have
        // read it as 0 columns.
        if (!args[1].isNumber()) return Matrix();
        double fill = args.size() >= 3 ? NumericArgs::toNumber(args[2]) : 0.0;
        // count() truncates, so arguments 2, 3.7 and 1 build 2 rows by 3 columns filled with 1.0.
        // Without a third argument the fill is 0.0.
        return Matrix(NumericArgs::count(args, 0), NumericArgs::count(args, 1), fill);
    }
    auto* array = args.empty() ? nullptr : args[0].as<ArrayObject>();
    if (!array) return Matrix();
    Matrix::Rows rows;
    rows.reserve(array->elements.size());
    // An element that is no array becomes an empty row, and a non-number inside a row reads as
    // 0.0. Rows go to the constructor with whatever lengths they have: [[1, 2], [3]] arrives as
    // one row of two and one of one.
    for (const Value& row : array->elements) rows.push_back(NumericArgs::doublesOf(row));
    return Matrix(std::move(rows));
}

// Null stands both for a missing argument and for a value that is no Matrix object, so each caller
// below needs one test to choose its fallback.
std::shared_ptr<Matrix> matrixArg(const Args& args) {
    return args.empty() ? nullptr : getMatrixHelper(args[0]);
}

} // namespace

void initAlgebraModule(Interpreter& interp) {
    // The functions below keep this pointer after the call has returned, so the interpreter must
    // outlive them.
    Interpreter* in = &interp;
    // Turns a plain function from angle to matrix into a script function, so the four rotations
    // share one argument reading; a missing angle counts as 0.0.
    auto rotation = [in](Matrix (*build)(double)) {
        return [in, build](const Args& args) { return makeMatrix(*in, build(NativeArgs::number(args, 0, 0.0))); };
    };
    ObjectBuilder(interp, "algebra")
        .function("vector", [in](const Args& args) { return makeVector(*in, stdlib::Vector(NumericArgs::doubles(args, 0))); })
        .function("matrix", [in](const Args& args) { return makeMatrix(*in, matrixFrom(args)); })
        .function("identity",
                  [in](const Args& args) { return makeMatrix(*in, Algebra::identity(NumericArgs::count(args, 0, 1))); })
        .function("zeros",
                  [in](const Args& args) {
                      // Rows are read first because they are also the default for columns: no
                      // arguments give 1x1, a single 3 gives 3x3, and 2 with 5 gives 2x5.
                      uint64_t rows = NumericArgs::count(args, 0, 1);
                      return makeMatrix(*in, Algebra::zeros(rows, NumericArgs::count(args, 1, rows)));
                  })
        .function("solve",
                  [in](const Args& args) {
                      auto a = matrixArg(args);
                      // The right-hand side has to be a Vector object; a plain script array yields
                      // null here, and the result is then the empty vector.
                      auto b = args.size() >= 2 ? getVectorHelper(args[1]) : nullptr;
                      return makeVector(*in, a && b ? Algebra::solve(*a, *b) : stdlib::Vector());
                  })
        .function("determinant",
                  [](const Args& args) {
                      auto m = matrixArg(args);
                      // The 0.0 for a non-matrix argument looks the same to a script as the
                      // determinant of a singular matrix.
                      return Value::fromFloat(m ? m->determinant() : 0.0);
                  })
        .function("transpose",
                  [in](const Args& args) {
                      auto m = matrixArg(args);
                      return makeMatrix(*in, m ? m->transpose() : Matrix());
                  })
        .function("inverse",
                  [in](const Args& args) {
                      auto m = matrixArg(args);
                      return makeMatrix(*in, m ? m->inverse() : Matrix());
                  })
        .function("trace",
                  [](const Args& args) {
                      auto m = matrixArg(args);
                      return Value::fromFloat(m ? m->trace() : 0.0);
                  })
        .function("rank",
                  [](const Args& args) {
                      auto m = matrixArg(args);
                      return Value::fromInt(m ? int64_t(m->rank()) : 0);
                  })
        .function("rotation2D", rotation(&Algebra::rotation2D))
        .function("rotation3DX", rotation(&Algebra::rotation3DX))
        .function("rotation3DY", rotation(&Algebra::rotation3DY))
        .function("rotation3DZ", rotation(&Algebra::rotation3DZ))
        .publish();
}

} // namespace vesk
