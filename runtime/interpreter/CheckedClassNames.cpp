#include "runtime/interpreter/CheckedClassNames.h"

#include "frontend/ast/CheckedShape.h"

namespace vesk {

namespace {
const Name::Entry NOT_A_CLASS_ENTRY{"", 0};
} // namespace

const Name::Entry* const CheckedClassNames::NOT_A_CLASS = &NOT_A_CLASS_ENTRY;
std::array<std::atomic<const Name::Entry*>, CheckedClassNames::SLOTS> CheckedClassNames::names{};

const Name::Entry* CheckedClassNames::find(ValueCheck check) {
    const CheckedShape& shape = shapeOf(check);
    // Shapes never change once interned, so two threads finding one slot store the same entry.
    const Name::Entry* found = shape.kind == CheckedShape::Kind::Class ? Name(shape.name).entry() : NOT_A_CLASS;
    names[uint16_t(check) >> VALUE_CHECK_KIND_BITS].store(found, std::memory_order_release);
    return found;
}

} // namespace vesk
