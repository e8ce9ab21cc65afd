/*
 * Passes the receiver on for marking; an unbound native passes a default Value().
 */
#include "runtime/objects/NativeFunctionObject.h"
#include "runtime/gc/GC.h"

namespace vesk {

void NativeFunctionObject::markChildren(GC& gc) {
    gc.markValue(receiver);
}


} // namespace vesk
