/*
 * Prints, compares and releases array types one nesting level at a time in loops, so a deeply
 * nested annotation does not use a stack frame per level. Only the innermost non-array type is
 * asked to print or compare itself.
 */
#include "checker/ArrayType.h"

namespace vesk {

namespace {

// The innermost element type, and how many array levels wrap it.
const Type& innermost(const Type& type, size_t& levels) {
    const Type* t = &type;
    levels = 0;
    while (t->kind == TypeKind::Array) {
        t = static_cast<const ArrayType*>(t)->element.get();
        ++levels;
    }
    return *t;
}

} // namespace

ArrayType::~ArrayType() {
    std::shared_ptr<Type> next = std::move(element);
    // A level that something else also holds must stay whole, so the walk takes apart only levels
    // it solely owns.
    while (next && next.use_count() == 1 && next->kind == TypeKind::Array) {
        std::shared_ptr<Type> inner = std::move(static_cast<ArrayType&>(*next).element);
        // The old level dies here with its element already moved out, so its own destructor has
        // nothing left to walk.
        next = std::move(inner);
    }
}

std::string ArrayType::toString() const {
    size_t levels = 0;
    std::string text = innermost(*this, levels).toString();
    text.reserve(text.size() + 2 * levels);
    while (levels--) text += "[]";
    return text;
}

bool ArrayType::isAssignableTo(const std::shared_ptr<Type>& target) const {
    // This type is itself an array, so the source starts one level in. For int[][] against any[],
    // the first round pairs int[] with any, and the second returns true.
    const std::shared_ptr<Type>* source = &element;
    const Type* to = target.get();
    // Step down both sides together while both are arrays; the first other level decides.
    for (;;) {
        if (!to) return false;
        if (to->kind == TypeKind::Any) return true;
        if (to->kind != TypeKind::Array) return false;
        const std::shared_ptr<Type>& targetElement = static_cast<const ArrayType*>(to)->element;
        if ((*source)->kind != TypeKind::Array) return (*source)->isAssignableTo(targetElement);
        to = targetElement.get();
        source = &static_cast<const ArrayType&>(**source).element;
    }
}

} // namespace vesk
