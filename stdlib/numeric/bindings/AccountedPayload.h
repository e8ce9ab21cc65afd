#pragma once

#include "runtime/interpreter/Interpreter.h"

#include <cstdint>
#include <memory>

namespace vesk {

// A shared native payload whose element storage counts toward the collector's next
// collection for as long as the payload lives: a loop that drops large vectors, matrices or
// tensors then collects as their bytes add up, not only as their small script objects do.
// The sizes the collector reports to scripts stay those of the script objects.
template <typename T> std::shared_ptr<T> accountedPayload(Interpreter& interp, T value, uint64_t bytes) {
    GC* collector = &interp.collector;
    collector->noteGrowth(int64_t(bytes));
    return std::shared_ptr<T>(new T(std::move(value)), [collector, bytes](T* payload) {
        collector->noteGrowth(-int64_t(bytes));
        delete payload;
    });
}

} // namespace vesk
