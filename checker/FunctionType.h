#pragma once

#include <string>

#include "checker/Type.h"

namespace vesk {

class BlockStmt;

// Parameter names, defaults and asynchrony are not part of a function's type.
class FunctionType : public Type {
public:
    std::shared_ptr<Type> returnType;
    std::vector<std::shared_ptr<Type>> params;
    // Declared by a program (a function, method or lambda), whose calls must give exactly its
    // parameters. Built-in declarations list no optional or repeated parameters, which their
    // natives take: their calls are not compared.
    bool declaredByScript = false;
    std::vector<std::string> paramNames; // of a declaration by a program, for messages
    const BlockStmt* body = nullptr;    // of the one script function declared with this type

    FunctionType(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params)
        : Type(TypeKind::Function, {}), returnType(std::move(returnType)), params(std::move(params)) {}

    std::string toString() const override;
    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
