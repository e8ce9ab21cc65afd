/*
 * Prints tuple types and decides their assignability, in both cases by passing each element's part
 * to that element's own type.
 */
#include "checker/TupleType.h"

namespace vesk {

std::string TupleType::toString() const {
    std::string text = "(";
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i) text += ", ";
        text += elements[i]->toString();
    }
    return text + ")";
}

bool TupleType::isAssignableTo(const std::shared_ptr<Type>& target) const {
    if (!target) return false;
    if (target->kind == TypeKind::Any) return true;
    if (target->kind != TypeKind::Tuple) return false;
    const auto& other = static_cast<const TupleType&>(*target).elements;
    if (other.size() != elements.size()) return false;
    // Compared position by position through assignability, so a tuple of two strings fits a tuple
    // of two Any.
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i]->isAssignableTo(other[i])) return false;
    return true;
}

} // namespace vesk
