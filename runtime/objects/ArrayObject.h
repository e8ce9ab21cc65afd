#pragma once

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
};

} // namespace vesk
