#include "runtime/interpreter/ErrorObjects.h"

#include "runtime/gc/CollectorRoots.h"
#include "runtime/interpreter/CommonNames.h"
#include "runtime/interpreter/FastPaths.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {

namespace {

// message, name, stack, then the four methods.
constexpr size_t FIELD_COUNT = 7;

uint64_t methodBits() {
    const CommonNames& n = CommonNames::get();
    return n.toString.bits() | n.getMessage.bits() | n.getName.bits() | n.stackTrace.bits();
}

} // namespace

Value ErrorObjects::make(Value message, Name name) {
    const CommonNames& n = CommonNames::get();
    Interpreter::TempRoots roots(interp);
    roots.push(message);
    // Room inside for all seven fields: the methods arrive in place, where the map finds its owner.
    ClassInstanceObject* error = interp.collector.allocateInstance(name, FIELD_COUNT);
    Value self = roots.push(Value(error));
    error->fields.append(n.message, message);
    error->fields.append(n.name, names.of(interp, name));
    error->fields.append(n.stack, interp.currentTrace());
    static const uint64_t methods = methodBits();
    error->fields.defer(this, methods);
    // The plain evaluator makes them at once, so the random-program comparison checks each reader.
    if (!fastPathsEnabled()) [[unlikely]] error->fields.settle();
    return self;
}

Value ErrorObjects::emptyText() {
    return names.of(interp, Name());
}

// The methods read the error's fields as they are when called, so a script that assigns
// `e.message` changes what getMessage() and toString() report.
void ErrorObjects::complete(FieldMap& fields) {
    const CommonNames& n = CommonNames::get();
    ClassInstanceObject* error = &ClassInstanceObject::holding(fields);
    Interpreter& in = interp;
    // The error, then its methods as they are made: all reachable until they are in place.
    Value made[5] = {Value(error)};
    CollectorRoots roots(in.collector, made, 5);
    const Value self = made[0];
    made[1] = in.makeNative(n.toString, [maker = &in, error](const std::vector<Value>&) {
        const CommonNames& n = CommonNames::get();
        return maker->makeString(error->getField(n.name).toString() + ": " + error->getField(n.message).toString());
    }, self);
    made[2] = in.makeNative(n.getMessage, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().message);
    }, self);
    made[3] = in.makeNative(n.getName, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().name);
    }, self);
    made[4] = in.makeNative(n.stackTrace, [error](const std::vector<Value>&) {
        return error->getField(CommonNames::get().stack);
    }, self);
    // Made in full before any is added: a limit reached on the way leaves the error as it was.
    fields.stopDeferring();
    fields.append(n.toString, made[1]);
    fields.append(n.getMessage, made[2]);
    fields.append(n.getName, made[3]);
    fields.append(n.stackTrace, made[4]);
    in.collector.noteGrowth(4 * 48); // as ClassInstanceObject::getMemorySize counts fields
}

} // namespace vesk
