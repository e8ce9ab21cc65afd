#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vesk::stdlib {

// Runs regular-expression work under a budget. Small jobs run on the calling thread; large
// ones, and small ones that came near the end of the caller's stack, run on one worker
// thread with a large stack, so deep recursion in the matcher cannot kill the process.
class RegexWorker {
public:
    // Steps allowed for a job over a text of the given size.
    static uint64_t stepBudget(size_t textSize);
    // Runs a match of a pattern over a text; true when it finished, false when it exceeded
    // its budget. Other exceptions of the job pass through.
    static bool run(size_t textSize, size_t patternSize, const std::function<void()>& job);
    // On the worker, without a step budget: for compiling long patterns. False when no
    // worker thread could be started.
    static bool runOnWorker(const std::function<void()>& job);

    // Larger texts or patterns always go to the worker: long patterns can make long chains
    // of states between two reads of the text.
    static constexpr size_t INLINE_TEXT_LIMIT = 4096;
    static constexpr size_t INLINE_PATTERN_LIMIT = 256;
    static constexpr size_t WORKER_STACK_SIZE = size_t(1) << 30;
};

} // namespace vesk::stdlib
