#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <functional>
#include <vector>

namespace vesk {

class Interpreter;

using NativeBody = std::function<Value(const std::vector<Value>& args)>;
// The common cases of a native, answered with no frame and no call through its body: true with
// `result` set when it gives exactly what the body gives, false to leave the call to the body.
// It must not call script code, throw, record a diagnostic or keep the arguments; it may
// allocate (the call record keeps the arguments reachable). `state` is the native's own.
using NativeQuick = bool (*)(Interpreter& interp, void* state, const Value* args, size_t count, Value& result);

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
    // Set once, right after the native is made; `quickState` lives as long as `body`.
    NativeQuick quick = nullptr;
    void* quickState = nullptr;
    // A bound script method's parameter count: a call written in a script with another count is
    // refused, as the same call written as a member call is. Library code calling back passes the
    // arguments it has, as it does to a function value. Negative: any count.
    int32_t scriptArity = -1;
};

} // namespace vesk
