#pragma once

#include "runtime/native/NativeApi.h"

#include <cstdint>
#include <memory>

namespace vesk {

// A shared native payload whose storage counts toward the collector's next collection for as
// long as the payload lives: a loop that drops large vectors, frames or open connections then
// collects as their bytes add up, not only as their small script objects do. The sizes the
// collector reports to scripts stay those of the script objects.
template <typename T> std::shared_ptr<T> accountedPayload(Interpreter& interp, T value, uint64_t bytes) {
    GC* collector = &native::collector(interp);
    collector->noteGrowth(int64_t(bytes));
    return std::shared_ptr<T>(new T(std::move(value)), [collector, bytes](T* payload) {
        collector->noteGrowth(-int64_t(bytes));
        delete payload;
    });
}

// The same for a payload made elsewhere (of a derived class, say): the returned pointer shares
// it and stops counting when its last copy goes.
template <typename T> std::shared_ptr<T> accountedPayload(Interpreter& interp, std::shared_ptr<T> payload, uint64_t bytes) {
    GC* collector = &native::collector(interp);
    collector->noteGrowth(int64_t(bytes));
    T* raw = payload.get();
    return std::shared_ptr<T>(raw, [collector, bytes, owner = std::move(payload)](T*) mutable {
        collector->noteGrowth(-int64_t(bytes));
        owner.reset();
    });
}

} // namespace vesk
