#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/gc/GcObject.h"
#include "runtime/values/Value.h"

#include <vector>

namespace vesk {

// A growable vector of values with reference semantics.
class ArrayObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Array;
    ArrayObject() : GcObject(KIND) {}
    explicit ArrayObject(std::vector<Value> elements) : GcObject(KIND), elements(std::move(elements)) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 48 + 16 * elements.capacity(); }
    std::string toString() const override;

    std::vector<Value> elements;
    // The element check of the first primitive array type that held this array (int[],
    // float[], ...): from then on every element written must pass it, whoever writes.
    ValueCheck elementCheck = ValueCheck::None;
};

} // namespace vesk
