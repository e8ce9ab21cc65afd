/*
 * Lets the collector reach each element a tuple holds, and takes its text from compositeText.
 */
#include "runtime/objects/TupleObject.h"
#include "runtime/gc/GC.h"
#include "runtime/objects/CompositeText.h"

namespace vesk {

void TupleObject::markChildren(GC& gc) {
    for (const Value& element : elements) gc.markValue(element);
}


std::string TupleObject::toString() const {
    return compositeText(this);
}


} // namespace vesk
