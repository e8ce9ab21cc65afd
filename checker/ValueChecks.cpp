#include "checker/ValueChecks.h"

namespace vesk {

ValueCheck valueCheckFor(const TypePtr& declared, const TypePtr& found) {
    if (!declared) return ValueCheck::None;
    if (found && found->kind == declared->kind) return ValueCheck::None;
    switch (declared->kind) {
    case TypeKind::Int: return ValueCheck::Int;
    case TypeKind::Float: return ValueCheck::Float;
    case TypeKind::String: return ValueCheck::String;
    case TypeKind::Boolean: return ValueCheck::Boolean;
    default: return ValueCheck::None;
    }
}

} // namespace vesk
