#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/interpreter/StackFrame.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vesk {

class EventLoop;

enum class FutureState : int32_t { Pending = 0, Resolved = 1, Rejected = 2, Cancelled = 3 };

// The native future: settles once, and hands the callbacks of its outcome to the event loop in
// one task. With a null loop the callbacks run at once, inside the settling call.
class FutureObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Future;
    using ValueCallback = std::function<void(Value)>;
    using Callback = std::function<void()>;

    FutureObject() : GcObject(KIND) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 160; }
    std::string toString() const override;

    void addOnResolved(ValueCallback callback, EventLoop* loop);
    void addOnRejected(ValueCallback callback, EventLoop* loop);
    void addOnFinally(Callback callback, EventLoop* loop);
    void resolve(Value value, EventLoop* loop);
    void reject(Value error, EventLoop* loop, std::vector<StackFrame> trace);
    bool cancel(EventLoop* loop);

    FutureState state = FutureState::Pending;
    Value value;
    Value error;
    std::vector<StackFrame> errorTrace;
    std::vector<ValueCallback> onResolved;
    std::vector<ValueCallback> onRejected;
    std::vector<Callback> onFinally;
};

} // namespace vesk
