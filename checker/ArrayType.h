#pragma once

#include "checker/Type.h"

namespace vesk {

// Arrays are covariant in their element type. An annotation may stack any number of
// "[]", so printing, comparing and releasing walk nested arrays in loops.
class ArrayType : public Type {
public:
    std::shared_ptr<Type> element;

    explicit ArrayType(std::shared_ptr<Type> element) : Type(TypeKind::Array, {}), element(std::move(element)) {}
    ~ArrayType() override;

    std::string toString() const override;
    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
