#pragma once

#include "runtime/interpreter/StackFrame.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

// A run of frames kept for a trace: the first `belowCount` frames of `below` (the outer calls),
// then `frames`, innermost last. Never changed while more than one owner holds it.
struct CapturedSegment {
    std::shared_ptr<const CapturedSegment> below;
    size_t belowCount = 0;
    std::vector<StackFrame> frames; // with no caller scope: nothing here keeps a scope alive

    size_t total() const { return belowCount + frames.size(); }
};

// The frames of the calls in progress at one moment (a throw), innermost last: the first `size()`
// frames of a chain of shared segments. Copying one copies no frames, so an exception passes
// through every call on its way out and is rethrown at every level in time linear in the frames;
// a trace taken after unwinding part of the stack shares the frames the earlier one took (see
// CallStack::capture).
class CapturedStack {
public:
    CapturedStack() = default;
    // The frames a future or another holder kept as a plain list.
    CapturedStack(const std::vector<StackFrame>& frames);
    CapturedStack(const CapturedStack&) = default;
    CapturedStack& operator=(const CapturedStack&) = default;
    // A trace moved from is empty.
    CapturedStack(CapturedStack&& other) noexcept : top(std::move(other.top)), count(std::exchange(other.count, 0)) {}
    CapturedStack& operator=(CapturedStack&& other) noexcept {
        top = std::move(other.top);
        count = std::exchange(other.count, 0);
        return *this;
    }

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    // Frame `index` (0: the outermost), read where the trace keeps it.
    const StackFrame& at(size_t index) const;
    // The frames as a plain list, for holders that keep one and for the trace's text.
    std::vector<StackFrame> frames() const;
    operator std::vector<StackFrame>() const { return frames(); }
    void clear() {
        top.reset();
        count = 0;
    }

private:
    friend class CallStack;
    CapturedStack(std::shared_ptr<const CapturedSegment> top, size_t count) : top(std::move(top)), count(count) {}

    std::shared_ptr<const CapturedSegment> top;
    size_t count = 0;
};

} // namespace vesk
