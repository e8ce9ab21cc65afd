#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/Value.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vesk {

// A queue of values between threads; the only collected object other threads touch, always
// under `mutex`.
class ChannelObject final : public GcObject {
public:
    static constexpr GcKind KIND = GcKind::Channel;
    ChannelObject() : GcObject(KIND) {}

    void markChildren(GC& gc) override;
    uint64_t getMemorySize() const override { return 192; }
    std::string toString() const override { return "<Channel>"; }

    std::mutex mutex;
    std::condition_variable condition;
    std::deque<Value> buffer;
};

} // namespace vesk
