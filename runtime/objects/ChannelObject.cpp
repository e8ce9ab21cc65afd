/*
 * Marks a channel's buffered values from a copy, so the mutex is free again before marking starts.
 */
#include "runtime/objects/ChannelObject.h"
#include "runtime/gc/GC.h"

namespace vesk {

void ChannelObject::markChildren(GC& gc) {
    std::deque<Value> copy;
    {
        std::lock_guard<std::mutex> lock(mutex);
        copy = buffer;
    }
    for (const Value& value : copy) gc.markValue(value);
}

} // namespace vesk
