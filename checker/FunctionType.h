#pragma once

#include "checker/Type.h"

namespace vesk {

// Parameter names, defaults and asynchrony are not part of a function's type.
class FunctionType : public Type {
public:
    std::shared_ptr<Type> returnType;
    std::vector<std::shared_ptr<Type>> params;

    FunctionType(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params)
        : Type(TypeKind::Function, {}), returnType(std::move(returnType)), params(std::move(params)) {}

    std::string toString() const override;
    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
