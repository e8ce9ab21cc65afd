#pragma once

#include "runtime/native/NativeApi.h"
#include "stdlib/numeric/bindings/NumericArgs.h"

#include <memory>
#include <optional>
#include <string>

namespace vesk {

// Whether two operands' shapes fit an operation, and how a shape is shown in the error when
// they do not (named "Matrix.add" and so on).
template <typename T> struct ShapeRule {
    const char* name;
    bool (*fits)(const T&, const T&);
    std::string (*shapeOf)(const T&);
};

template <typename T> void requireFit(Interpreter& interp, const ShapeRule<T>& rule, const T& left, const T& right) {
    if (!rule.fits(left, right))
        native::throwError(interp, std::string(rule.name) + ": shapes " + rule.shapeOf(left) + " and " + rule.shapeOf(right) +
                          " do not fit");
}

// A method that combines the object's native value with another object of the same kind:
// `op` with it when the first argument is one, else a new object with a copy of this value.
// With a rule, operands whose shapes do not fit are a script error naming both shapes.
template <typename T>
NativeBody combineOrCopy(Interpreter& interp, std::shared_ptr<T> self, T (T::*op)(const T&) const,
                         Value (*make)(Interpreter&, T), std::optional<ShapeRule<T>> rule = std::nullopt) {
    Interpreter* in = &interp;
    return [in, self, op, make, rule](const std::vector<Value>& args) {
        auto other = args.empty() ? nullptr : NumericArgs::heldIn<T>(args[0]);
        if (other && rule) requireFit(*in, *rule, *self, *other);
        return make(*in, other ? ((*self).*op)(*other) : *self);
    };
}

} // namespace vesk
