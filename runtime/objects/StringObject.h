#pragma once

#include "runtime/gc/GcObject.h"

#include <string>

namespace vesk {

// One immutable byte string; String values point at it.
class StringObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::String;
    explicit StringObject(std::string text) : GcObject(KIND), value(std::move(text)) {}

    void markChildren(GC&) override {}
    uint64_t getMemorySize() const override { return 56 + value.capacity(); }
    std::string toString() const override { return value; }

    const std::string value;
};

} // namespace vesk
