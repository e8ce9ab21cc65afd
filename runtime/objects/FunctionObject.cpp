/*
 * Marks the closure environment, so it outlives other references while the function is reachable.
 */
#include "runtime/objects/FunctionObject.h"
#include "runtime/gc/GC.h"
#include "runtime/environment/Environment.h"

namespace vesk {

void FunctionObject::markChildren(GC& gc) {
    gc.markObject(closure);
}


} // namespace vesk
