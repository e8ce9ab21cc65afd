#pragma once

#include "frontend/ast/ValueCheck.h"
#include "runtime/gc/GcObject.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <cstddef>
#include <vector>

namespace vesk {

// The fixed row of a tuple's values. It never grows or moves, so a pointer into it stays good
// for as long as the tuple lives.
class TupleElements {
public:
    TupleElements(Value* first, size_t count) : first(first), count(count) {}
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Value& operator[](size_t i) { return first[i]; }
    const Value& operator[](size_t i) const { return first[i]; }
    Value* begin() { return first; }
    Value* end() { return first + count; }
    const Value* begin() const { return first; }
    const Value* end() const { return first + count; }
    operator ValueSpan() const { return ValueSpan(first, count); }

private:
    Value* first;
    size_t count;
};

// A fixed vector of values; the only object compared by content.
class TupleObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Tuple;
    // Elements on the heap (a tuple made outside the collector).
    explicit TupleObject(std::vector<Value> values)
        : GcObject(KIND), held(std::move(values)), elements(held.data(), held.size()) {}
    // Built by the collector in a cell of cellBytes(values.size()): the elements live inside it,
    // right after the object, so a tuple takes one allocation.
    explicit TupleObject(ValueSpan values)
        : GcObject(KIND), elements(reinterpret_cast<Value*>(reinterpret_cast<char*>(this) + sizeof(TupleObject)), values.size()) {
        for (size_t i = 0; i < values.size(); ++i) new (&elements[i]) Value(values[i]);
    }
    static size_t cellBytes(size_t count) { return sizeof(TupleObject) + count * sizeof(Value); }

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 48 + 16 * elements.size(); }
    std::string toString() const override;

private:
    std::vector<Value> held; // empty for a tuple the collector built

public:
    TupleElements elements;
    // The last tuple-typed check the tuple passed with nothing to convert, when its elements
    // cannot change kind behind its back (no tuple among them); a write to an element clears it.
    ValueCheck admittedAs = ValueCheck::None;
};

static_assert(sizeof(TupleObject) % alignof(Value) == 0, "a tuple's elements follow it in its cell");

} // namespace vesk
