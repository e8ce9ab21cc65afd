#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <functional>
#include <vector>

namespace vesk {

using NativeBody = std::function<Value(const std::vector<Value>& args)>;

// Native code callable from scripts: every library function and method and every global builtin.
// What the body captures is invisible to the collector; `receiver` is the one value it marks, so
// a bound method (string, array, instance or error method) keeps its object alive.
class NativeFunctionObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::NativeFunction;
    NativeFunctionObject(Name name, NativeBody body, Value receiver = Value())
        : GcObject(KIND), name(name), body(std::move(body)), receiver(receiver) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 88; }
    std::string toString() const override { return "<native function " + name.str() + ">"; }

    const Name name;
    const NativeBody body;
    const Value receiver;
};

} // namespace vesk
