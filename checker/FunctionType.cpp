/*
 * Builds function types with optional or repeated last parameters, maps an argument to its
 * parameter, and decides how function types print and assign. The two factories fill in
 * requiredParams and variadic on top of the constructor, and the other methods read those fields
 * together with params.
 */
#include "checker/FunctionType.h"

#include <algorithm>

namespace vesk {

std::shared_ptr<Type> FunctionType::withOptional(std::shared_ptr<Type> returnType,
                                                 std::vector<std::shared_ptr<Type>> params, size_t required) {
    auto type = std::make_shared<FunctionType>(std::move(returnType), std::move(params));
    // Clamped so that takes() stays satisfiable: 3 required of 2 parameters becomes 2.
    type->requiredParams = std::min(required, type->params.size());
    return type;
}

std::shared_ptr<Type> FunctionType::repeating(std::shared_ptr<Type> returnType,
                                              std::vector<std::shared_ptr<Type>> params, size_t required) {
    auto type = std::make_shared<FunctionType>(std::move(returnType), std::move(params));
    type->requiredParams = std::min(required, type->params.size());
    // An empty list stays non-variadic, because parameterFor takes params.back() whenever variadic
    // is set.
    type->variadic = !type->params.empty();
    return type;
}

const std::shared_ptr<Type>* FunctionType::parameterFor(size_t index) const {
    if (index < params.size()) return &params[index];
    // With two parameters, the last repeated, index 5 gives params[1]. The pointer points into
    // params, so it lasts only while that vector is unchanged.
    return variadic ? &params.back() : nullptr;
}

// An optional parameter prints with "?" after its type, a repeated one with "..." before it.
std::string FunctionType::toString() const {
    std::string text = "function(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) text += ", ";
        bool repeated = variadic && i + 1 == params.size();
        if (repeated) text += "...";
        text += params[i]->toString();
        if (i >= requiredParams && !repeated) text += "?";
    }
    return text + "): " + returnType->toString();
}

bool FunctionType::isAssignableTo(const std::shared_ptr<Type>& target) const {
    if (!target) return false;
    if (target->kind == TypeKind::Any) return true;
    if (target->kind != TypeKind::Function) return false;
    const auto& other = static_cast<const FunctionType&>(*target);
    if (!returnType->isAssignableTo(other.returnType)) return false;
    // A function with an optional parameter is therefore not assignable to one that requires it,
    // even with equal parameter types.
    if (params.size() != other.params.size() || requiredParams != other.requiredParams || variadic != other.variadic)
        return false;
    // Parameters must print alike: no variance through assignability here.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->toString() != other.params[i]->toString()) return false;
    return true;
}

} // namespace vesk
