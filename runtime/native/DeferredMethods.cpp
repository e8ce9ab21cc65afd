#include "runtime/native/DeferredMethods.h"

#include <cassert>
#include <memory>

#include "runtime/gc/CollectorRoots.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {

DeferredMethods::DeferredMethods(Name className, std::vector<Name> names, Maker maker)
    : className(className), names(std::move(names)), maker(maker) {
    for (Name name : this->names) nameBits |= name.bits();
}

Value DeferredMethods::make(Interpreter& interp, const void* stash, size_t size) {
    // Room inside for every method: they arrive in place, where the map finds its owner.
    ClassInstanceObject* object = interp.collector.allocateInstance(className, names.size());
    std::memcpy(static_cast<void*>(object->fields.held().data() + (names.size() - 1)), stash, size);
    object->fields.defer(this, nameBits);
    // The plain evaluator makes them at once, so the random-program comparison checks each reader.
    if (!fastPathsEnabled()) [[unlikely]] {
        Value self(object);
        CollectorRoots roots(interp.collector, &self, 1);
        object->fields.settle();
    }
    return Value(object);
}

void DeferredMethods::complete(FieldMap& fields) {
    ClassInstanceObject* object = &ClassInstanceObject::holding(fields);
    // The stash is taken out before anything is made: the last method is made over it.
    alignas(FieldMap::Entry) unsigned char stash[sizeof(FieldMap::Entry)];
    std::memcpy(stash, static_cast<const void*>(fields.held().data() + (names.size() - 1)), sizeof stash);
    StashHead head;
    std::memcpy(&head, stash, sizeof head);
    Interpreter& interp = *head.interp;
    // The object, then its methods as they are made: all reachable until they are in place.
    size_t count = names.size();
    auto made = std::make_unique<Value[]>(count + 1);
    made[0] = Value(object);
    CollectorRoots roots(interp.collector, made.get(), count + 1);
    std::vector<NativeBody> bodies;
    bodies.reserve(count);
    maker(interp, stash + STATE_OFFSET, bodies);
    assert(bodies.size() == count);
    for (size_t i = 0; i < count; ++i) made[i + 1] = interp.makeNative(names[i], std::move(bodies[i]));
    // Made in full before any is added: a limit reached on the way leaves the object as it was.
    fields.stopDeferring();
    for (size_t i = 0; i < count; ++i) fields.append(names[i], made[i + 1]);
    interp.collector.noteGrowth(int64_t(count) * 48); // as ClassInstanceObject::getMemorySize counts fields
}

} // namespace vesk
