#include "runtime/native/DeferredMethods.h"

#include <cassert>

#include "runtime/gc/CollectorRoots.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/Interpreter.h"

namespace vesk {

DeferredMethods::DeferredMethods(Name className, std::vector<Name> names)
    : type(className), names(std::move(names)) {
    for (Name name : this->names) nameBits |= name.bits();
}

int DeferredMethods::findElsewhere(Name name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

ClassInstanceObject* DeferredMethods::allocate(Interpreter& interp, size_t stashBytes) {
    // Room for the state only: an object whose methods are made moves its fields out then.
    size_t room = (stashBytes + sizeof(FieldMap::Entry) - 1) / sizeof(FieldMap::Entry);
    return interp.collector.allocateInstance(type, room);
}

Value DeferredMethods::finish(Interpreter& interp, ClassInstanceObject* object) {
    object->fields.defer(this, nameBits);
    if (!fastPathsEnabled()) [[unlikely]] {
        Value self(object);
        CollectorRoots roots(interp.collector, &self, 1);
        object->fields.settle();
    }
    return Value(object);
}

void DeferredMethods::install(Interpreter& interp, FieldMap& fields, std::vector<NativeBody>& bodies) {
    assert(bodies.size() == names.size());
    ClassInstanceObject* object = &ClassInstanceObject::holding(fields);
    // The object, then its methods as they are made: all reachable until they are in place.
    size_t count = names.size();
    auto made = std::make_unique<Value[]>(count + 1);
    made[0] = Value(object);
    CollectorRoots roots(interp.collector, made.get(), count + 1);
    for (size_t i = 0; i < count; ++i) made[i + 1] = interp.makeNative(names[i], std::move(bodies[i]));
    // Made in full before any is added: a limit reached on the way leaves the object as it was.
    fields.stopDeferring();
    abandon(fields); // the state's room is where the methods go
    fields.reserve(count);
    for (size_t i = 0; i < count; ++i) fields.append(names[i], made[i + 1]);
    interp.collector.noteGrowth(int64_t(count) * 48); // as ClassInstanceObject::getMemorySize counts fields
}

} // namespace vesk
