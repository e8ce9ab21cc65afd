#include "checker/ValueChecks.h"

#include "checker/ArrayType.h"

namespace vesk {

namespace {

const Type* elementOf(const Type& type) {
    return type.kind == TypeKind::Array ? static_cast<const ArrayType&>(type).element.get() : nullptr;
}

} // namespace

ValueCheck valueCheckFor(const TypePtr& declared, const TypePtr& found) {
    if (!declared) return ValueCheck::None;
    if (const Type* element = elementOf(*declared)) {
        // An array of primitives: its elements are read raw by the operations typed for them.
        // Checked even where the found type matches: the array takes on its element kind the
        // first time it is held by such a place, so that writes through an `any` alias are
        // checked too (a second check of an array that has its kind costs one comparison).
        if (found && found->kind != TypeKind::Any && found->kind != TypeKind::Array) return ValueCheck::None;
        if (const Type* inner = elementOf(*element)) {
            switch (inner->kind) {
            case TypeKind::Int: return ValueCheck::IntArrayArray;
            case TypeKind::Float: return ValueCheck::FloatArrayArray;
            case TypeKind::String: return ValueCheck::StringArrayArray;
            case TypeKind::Boolean: return ValueCheck::BooleanArrayArray;
            default: return ValueCheck::None;
            }
        }
        switch (element->kind) {
        case TypeKind::Int: return ValueCheck::IntArray;
        case TypeKind::Float: return ValueCheck::FloatArray;
        case TypeKind::String: return ValueCheck::StringArray;
        case TypeKind::Boolean: return ValueCheck::BooleanArray;
        default: return ValueCheck::None;
        }
    }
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
