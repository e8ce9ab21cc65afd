/*
 * A class value fits any or a class of equal name; members are never compared.
 */
#include "checker/ClassType.h"

namespace vesk {

bool ClassType::isAssignableTo(const std::shared_ptr<Type>& target) const {
    if (!target) return false;
    if (target->kind == TypeKind::Any) return true;
    if (target->kind != TypeKind::Class) return false;
    return name == target->name;
}

} // namespace vesk
