/*
 * Marks an array's elements for the collector and leaves its text to compositeText, which handles
 * cycles.
 */
#include "runtime/objects/ArrayObject.h"
#include "runtime/gc/GC.h"
#include "runtime/objects/CompositeText.h"

namespace vesk {

void ArrayObject::markChildren(GC& gc) {
    for (const Value& element : elements) gc.markValue(element);
}


std::string ArrayObject::toString() const {
    return compositeText(this);
}


} // namespace vesk
