/*
 * Marks an instance's stored field values, then has any deferred fields mark what they hold.
 */
#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/gc/GC.h"

namespace vesk {

void ClassInstanceObject::markChildren(GC& gc) {
    for (auto& field : fields.held()) gc.markValue(field.second);
    if (fields.defers()) [[unlikely]] fields.deferredBy()->markDeferred(gc, fields);
}


} // namespace vesk
