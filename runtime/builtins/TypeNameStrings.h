#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/interpreter/NameStrings.h"
#include "runtime/values/Value.h"

#include <array>
#include <cstddef>

namespace vesk {

class Interpreter;

// The strings `typeof` gives: one per name; those of the value kinds other than instances are
// also kept by tag (and by kind for objects), read with no lookup once made.
struct TypeNameStrings {
    NameStrings byName;
    std::array<Value, 8> byTag{};
    std::array<Value, 32> byObjectKind{};

    // The string kept for the kind of `v`, or null for an instance (named by its class).
    Value* keptFor(const Value& v) {
        if (v.tag != ValueType::Object || !v.object) return size_t(v.tag) < byTag.size() ? &byTag[size_t(v.tag)] : nullptr;
        if (v.object->kind != GcKind::ClassInstance && size_t(v.object->kind) < byObjectKind.size())
            return &byObjectKind[size_t(v.object->kind)];
        return nullptr;
    }
    // The type name of `args[0]` (of nothing when `count` is 0), made the first time it is asked.
    Value of(Interpreter& interp, const Value* args, size_t count);
};

} // namespace vesk
