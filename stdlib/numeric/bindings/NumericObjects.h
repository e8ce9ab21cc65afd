#pragma once

#include "runtime/values/Value.h"
#include "stdlib/numeric/Matrix.h"
#include "stdlib/numeric/Tensor.h"
#include "stdlib/numeric/Vector.h"

#include <memory>

namespace vesk {

class Interpreter;

// The script faces of the numeric library's objects: instances of class "Vector", "Matrix" or
// "Tensor" whose "__holder" holds the native object and whose other fields are its methods,
// all sharing that one object.
Value makeVector(Interpreter& interp, stdlib::Vector vector);
Value makeMatrix(Interpreter& interp, stdlib::Matrix matrix);
Value makeTensor(Interpreter& interp, stdlib::Tensor tensor);

// The native object behind such a script value, or null for any other value.
std::shared_ptr<stdlib::Vector> getVectorHelper(const Value& value);
std::shared_ptr<stdlib::Matrix> getMatrixHelper(const Value& value);
std::shared_ptr<stdlib::Tensor> getTensorHelper(const Value& value);

// Raises the script error of a dot product whose operands' shapes do not fit (the method and
// the module function share it).
void requireDotFit(Interpreter& interp, const stdlib::Tensor& left, const stdlib::Tensor& right);

} // namespace vesk
