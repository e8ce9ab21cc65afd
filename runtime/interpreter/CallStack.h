#pragma once

#include "runtime/interpreter/CapturedStack.h"
#include "runtime/interpreter/StackFrame.h"

#include <cstddef>
#include <vector>

namespace vesk {

// The calls in progress, innermost last. Every script call pushes and pops one frame, so the
// storage is kept filled to its capacity with spare frames and a push is a few plain stores;
// growth happens out of line. Traces and the collector read the live frames only.
//
// A trace of the live frames (`capture`) keeps the segment it made: the outer frames that no pop
// has reached since (`intact`) are still those of that segment, so the next trace shares them and
// copies only the frames pushed above them. Unwinding a throw and rethrowing it one level out
// therefore costs no copy at all, and a trace per level of a deep recursion costs its new frames.
class CallStack {
public:
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const StackFrame* begin() const { return frames.data(); }
    const StackFrame* end() const { return frames.data() + count; }
    const StackFrame& back() const { return frames[count - 1]; }

    void push(Name functionName, FilePath fileName, uint32_t line, uint32_t column, Environment* callerScope) {
        if (count == capacity) [[unlikely]] grow();
        place(functionName, fileName, line, column, callerScope);
    }
    // A script call's frame, unless `depthLimit` frames are live already (then false, nothing
    // pushed): one comparison checks the depth and the room, since `room` is never above the
    // limit last asked for.
    bool pushWithin(size_t depthLimit, Name functionName, FilePath fileName, uint32_t line, uint32_t column,
                    Environment* callerScope) {
        if (count >= room) [[unlikely]]
            if (!makeRoom(depthLimit)) return false;
        place(functionName, fileName, line, column, callerScope);
        return true;
    }
    // A call that enters two frames at once (a bound method's frame at the call site, then the
    // method's own): one room check for both.
    void pushPair(Name outerName, const SourceLocation& outerAt, Name innerName, const SourceLocation& innerAt,
                  FilePath fileName, Environment* callerScope) {
        if (count + 2 > capacity) [[unlikely]] grow();
        place(outerName, fileName, uint32_t(outerAt.line), uint32_t(outerAt.column), nullptr);
        place(innerName, fileName, uint32_t(innerAt.line), uint32_t(innerAt.column), callerScope);
    }
    // Below the intact frames only out of line: the same one comparison as an empty-stack test.
    void pop() {
        if (count > intact) [[likely]]
            --count;
        else
            popIntact();
    }
    // Drops the innermost frames down to `size` (never adds any).
    void truncate(size_t size) {
        if (size < count) count = size;
        if (size < intact) intact = size;
    }

    // The live frames as a trace that outlives the calls, sharing what it can with the last one.
    CapturedStack capture();
    // A copy of the live frames.
    operator std::vector<StackFrame>() const { return std::vector<StackFrame>(begin(), end()); }

private:
    // The next frame, filled in; the room for it is checked by the caller.
    [[gnu::always_inline]] void place(Name functionName, FilePath fileName, uint32_t line, uint32_t column,
                                      Environment* callerScope) {
        StackFrame& frame = frames[count++];
        frame.functionName = functionName;
        frame.fileName = fileName;
        frame.line = line;
        frame.column = column;
        frame.callerScope = callerScope;
    }
    void grow() {
        frames.resize(frames.empty() ? 64 : frames.size() * 2);
        capacity = frames.size();
    }
    // Out of line: grows the storage when it is full, and false when the depth is at the limit.
    [[gnu::noinline]] bool makeRoom(size_t depthLimit) {
        if (count >= depthLimit) return false;
        if (count >= capacity) grow();
        room = capacity < depthLimit ? capacity : depthLimit;
        return true;
    }

    // A pop that reaches the frames the last capture shares: they are intact no more.
    void popIntact() {
        if (count == 0) return;
        intact = --count;
    }

    std::vector<StackFrame> frames; // [0, count) live; the rest spare
    size_t count = 0;
    // The live frames [0, intact) are the first frames of `captured`; never above count.
    size_t intact = 0;
    std::shared_ptr<const CapturedSegment> captured;
    size_t capacity = 0; // frames.size(), kept beside the count
    size_t room = 0;     // frames pushWithin takes with no further check: at most capacity
};

} // namespace vesk
