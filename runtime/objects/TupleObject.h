#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/gc/GcObject.h"
#include "runtime/values/Value.h"

#include <vector>

namespace vesk {

// A fixed vector of values; the only object compared by content.
class TupleObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Tuple;
    explicit TupleObject(std::vector<Value> elements) : GcObject(KIND), elements(std::move(elements)) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 48 + 16 * elements.capacity(); }
    std::string toString() const override;

    std::vector<Value> elements;
    // The last tuple-typed check the tuple passed with nothing to convert, when its elements
    // cannot change kind behind its back (no tuple among them); a write to an element clears it.
    ValueCheck admittedAs = ValueCheck::None;
};

} // namespace vesk
