/*
 * A tuple type keeps its element types in order and replaces the base text form and assignability
 * rule with its own.
 */
#pragma once

#include "checker/Type.h"

namespace vesk {

class TupleType : public Type {
public:
    std::vector<std::shared_ptr<Type>> elements;

    explicit TupleType(std::vector<std::shared_ptr<Type>> elements)
        : Type(TypeKind::Tuple, {}), elements(std::move(elements)) {}

    std::string toString() const override;
    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
