#pragma once

#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/interpreter/NodeCache.h"

#include <array>
#include <utility>

namespace vesk {

// A `for` loop that counts a name by a constant step to a limit (see ForCache::counted) whose
// counter holds an int: the counter's storage is found once and stepped where it lies, and the
// condition and increment are never evaluated. The loop runs by one function made for how its
// body runs and how its limit is read (ForCache::runs), chosen on the loop's first run, so a
// loop entered often pays little to start and an iteration tests nothing its shape settles.
class CountedLoop {
public:
    // Runs the loop from its condition on; false when the shape, the counter's value or the
    // limit's is not for it, with nothing run or changed but the limit read (the ordinary loop
    // then runs it).
    static bool run(Interpreter& interpreter, ForStmt& node) {
        if (!interpreter.fastPaths) return false;
        auto* cache = static_cast<const ForCache*>(node.runtimeCache.get());
        if (cache && cache->runs) [[likely]] return cache->runs(interpreter, node, *cache);
        return first(interpreter, node);
    }

private:
    // The loop's first counted run: its shape worked out and its runs chosen.
    static bool first(Interpreter& interpreter, ForStmt& node);
    template <ForCache::Body BODY, ForCache::Limit LIMIT, ForCache::Test TEST>
    static bool runs(Interpreter& interpreter, ForStmt& node, const ForCache& cache);
    template <size_t... N> static constexpr auto runsTable(std::index_sequence<N...>) {
        using F = ForCache;
        return std::array<F::Runs, sizeof...(N)>{
            &runs<F::Body(N / (F::LIMITS * F::TESTS)), F::Limit(N / F::TESTS % F::LIMITS), F::Test(N % F::TESTS)>...};
    }
    static bool notCounted(Interpreter&, ForStmt&, const ForCache&) { return false; }
    template <ForCache::Body BODY>
    static void runBody(Interpreter& interpreter, ForStmt& node, const ForCache& cache, class LoopBodyScope* scope);
    static ForCache::Runs choose(ForCache::Body body, ForCache::Limit limit, ForCache::Test test);
    // The body's form and statements and how the limit is read, once the limit was read in full.
    static void settle(Interpreter& interpreter, ForStmt& node, ForCache& cache, Value limit);
    // The counter's storage, searched for from the current scope out (`holder` and `slot` say
    // where it was found); null when no scope binds it or one may bind it on first use.
    static Value* findCounter(Interpreter& interpreter, const ForCache& cache, Environment*& holder, uint8_t& slot);
    // The limit as the loop's test reads it; false when it cannot be read with nothing run (a
    // length whose receiver is no array or string).
    static bool readLimit(Interpreter& interpreter, ForStmt& node, const ForCache& cache, Value& limit);
    static bool namedLength(Interpreter& interpreter, ForStmt& node, const ForCache& cache, Value& limit);
    // Adds (K + i) for i from start to limit - 1 to A in one pass (ForCache::sumForm); false
    // when A or K holds no int.
    static bool sum(Interpreter& interpreter, const ForCache& cache, Value* counter, int64_t start, int64_t limit);
};

} // namespace vesk
