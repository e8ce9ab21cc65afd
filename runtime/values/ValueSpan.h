#pragma once

#include "runtime/values/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

#ifndef NDEBUG
[[noreturn]] void staleSpanFault(const char* container);
#endif

// Values read where they lie, such as a call's arguments on the temporary roots. Release builds
// keep a pointer and a count. A span taken from a container that may move its storage
// (`RootStack::view`) also keeps, in debug builds, that container's generation and stops at a
// read made after the container was pushed to or cut: a push may move the storage, so such a
// read is a fault even when that push happened not to move it. Reads give copies, so no
// reference outlives the check.
class ValueSpan {
public:
    ValueSpan() = default;
    ValueSpan(const Value* values, size_t count) : values(count ? values : nullptr), count(count) {}
    ValueSpan(const std::vector<Value>& values) : ValueSpan(values.data(), values.size()) {}

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Value operator[](size_t i) const {
        checkLive();
        return values[i];
    }
    // A copy of the values, for keeping past the container's next push.
    std::vector<Value> toVector() const {
        checkLive();
        return std::vector<Value>(values, values + count);
    }
    void copyTo(std::vector<Value>& target) const {
        checkLive();
        target.assign(values, values + count);
    }

private:
    const Value* values = nullptr;
    size_t count = 0;
#ifdef NDEBUG
    void checkLive() const {}
#else
    friend class RootStack;
    const uint64_t* generation = nullptr; // the container's, or null where nothing can move the values
    uint64_t stamp = 0;
    const char* container = nullptr;
    void checkLive() const {
        if (generation && *generation != stamp) [[unlikely]] staleSpanFault(container);
    }
#endif
};

} // namespace vesk
