#pragma once

#include "runtime/interpreter/Interpreter.h"
#include "stdlib/numeric/bindings/NumericArgs.h"

#include <memory>

namespace vesk {

// A method that combines the object's native value with another object of the same kind:
// `op` with it when the first argument is one, else a new object with a copy of this value.
template <typename T>
NativeBody combineOrCopy(Interpreter& interp, std::shared_ptr<T> self, T (T::*op)(const T&) const,
                         Value (*make)(Interpreter&, T)) {
    Interpreter* in = &interp;
    return [in, self, op, make](const std::vector<Value>& args) {
        auto other = args.empty() ? nullptr : NumericArgs::heldIn<T>(args[0]);
        return make(*in, other ? ((*self).*op)(*other) : *self);
    };
}

} // namespace vesk
