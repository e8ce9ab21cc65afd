#include "checker/FunctionType.h"

namespace vesk {

std::string FunctionType::toString() const {
    std::string text = "function(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) text += ", ";
        text += params[i]->toString();
    }
    return text + "): " + returnType->toString();
}

bool FunctionType::isAssignableTo(const std::shared_ptr<Type>& target) const {
    if (!target) return false;
    if (target->kind == TypeKind::Any) return true;
    if (target->kind != TypeKind::Function) return false;
    const auto& other = static_cast<const FunctionType&>(*target);
    if (!returnType->isAssignableTo(other.returnType)) return false;
    if (params.size() != other.params.size()) return false;
    // Parameters must print alike: no variance through assignability here.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->toString() != other.params[i]->toString()) return false;
    return true;
}

} // namespace vesk
