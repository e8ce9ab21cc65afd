/*
 * Reports to the collector what one script thread's evaluation still holds, so that a collection
 * in the middle of a run keeps it alive.
 */
#include "runtime/interpreter/EvaluationState.h"

#include "runtime/environment/Environment.h"
#include "runtime/gc/GC.h"

namespace vesk {

void EvaluationState::mark(GC& gc) const {
    if (currentEnv) gc.markObject(currentEnv);
    gc.markValue(lastValue);
    gc.markValue(returnValue);
    gc.markValue(thrown);
    tempRoots.forEach([&](const Value& value) { gc.markValue(value); });
    if (fillingScope) gc.markObject(fillingScope);
    if (fillingCallee) gc.markObject(fillingCallee);
    // Records past nativeDepth belong to finished calls: with depth 2 and five records kept, only
    // the first two are marked.
    for (size_t depth = 0; depth < nativeDepth && depth < nativeCalls.size(); ++depth) {
        const NativeCall& call = *nativeCalls[depth];
        if (call.callee) gc.markObject(call.callee);
        for (const Value& value : call.args) gc.markValue(value);
    }
    for (const EntrySnapshot* entry = entrySnapshots; entry; entry = entry->outer)
        for (size_t i = 0; i < entry->count; ++i) gc.markValue(entry->values[i]);
    for (const StackFrame& frame : callStack)
        if (frame.callerScope) gc.markObject(frame.callerScope);
}

} // namespace vesk
