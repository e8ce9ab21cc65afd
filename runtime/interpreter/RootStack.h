#pragma once

#include "runtime/values/Value.h"
#include "runtime/values/ValueSpan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

// The temporary roots: values evaluation and native code hold in locals, kept reachable until
// popped. A push may move the storage, so values are handed out as copies, and the only way to
// read them in place (a call's arguments) is `view`, whose reads debug builds check against
// every push and cut made since (see ValueSpan). Debug builds keep the generation on the heap,
// so it goes along when evaluation states are swapped between script threads.
class RootStack {
public:
    RootStack() = default;
    RootStack(const RootStack&) = delete;
    RootStack& operator=(const RootStack&) = delete;
    RootStack(RootStack&& other) noexcept { swap(other); }
    RootStack& operator=(RootStack&& other) noexcept {
        swap(other);
        return *this;
    }

    size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    Value back() const { return values.back(); }
    Value operator[](size_t i) const { return values[i]; }

    void push_back(Value value) {
        changed();
        values.push_back(value);
    }
    void pop_back() {
        changed();
        values.pop_back();
    }
    // Pops everything from `mark` (at most the size) on: a cut of the end, inline, where a
    // resize would call out to its growing path.
    void truncate(size_t mark) {
        changed();
        values.erase(values.begin() + ptrdiff_t(mark), values.end());
    }
    void clear() { truncate(0); }
    // Puts `value` where entry `at` is: no push or cut, so views stay valid.
    void replace(size_t at, Value value) { values[at] = value; }

    // The values from `from` on, read in place until the next push or cut.
    ValueSpan view(size_t from) const {
        ValueSpan span(values.data() + from, values.size() - from);
#ifndef NDEBUG
        span.generation = generation.get();
        span.stamp = *generation;
        span.container = "the temporary roots";
#endif
        return span;
    }

    template <typename Visit> void forEach(Visit visit) const {
        for (const Value& value : values) visit(value);
    }

private:
    std::vector<Value> values;
#ifdef NDEBUG
    void changed() {}
    void swap(RootStack& other) { values.swap(other.values); }
#else
    std::unique_ptr<uint64_t> generation = std::make_unique<uint64_t>(0);
    void changed() { ++*generation; }
    void swap(RootStack& other) {
        values.swap(other.values);
        generation.swap(other.generation);
    }
#endif
};

} // namespace vesk
