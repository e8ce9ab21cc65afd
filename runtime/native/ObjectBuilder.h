#pragma once

#include "runtime/native/NativeApi.h"
#include "runtime/objects/NativeHolder.h"

#include <memory>
#include <string>

namespace vesk {

// Builds a module object or the script face of a native library object: an instance of the
// given class name whose fields hold native functions and plain values. The instance stays
// rooted while it is built, so every step may allocate.
//
//   // a module, bound globally:
//   ObjectBuilder(interp, "math").function("sqrt", [](const std::vector<Value>& args) { ... }).publish();
//
//   // a library object over a native one:
//   auto socket = std::make_shared<NativeSocket>(...);
//   return ObjectBuilder(interp, "Socket")
//       .function("close", [socket](const std::vector<Value>&) { socket->close(); return Value(); })
//       .field("port", Value::fromInt(port))
//       .value();
class ObjectBuilder {
public:
    ObjectBuilder(Interpreter& interpreter, Name className)
        : interpreter(interpreter), roots(interpreter), instance(native::makeInstance(interpreter, className)) {
        roots.push(Value(instance));
    }

    // A native function stored under `name` (and named so in stack traces).
    ObjectBuilder& function(Name name, NativeBody body) {
        instance->setField(name, native::makeNative(interpreter, name, std::move(body)));
        return *this;
    }
    // A plain field; a heap value must already be reachable or have been made just now.
    ObjectBuilder& field(Name name, Value value) {
        instance->setField(name, value);
        return *this;
    }
    // Keeps a native object reachable through a holder in "__holder" (for held<T>() to find).
    template <typename T> ObjectBuilder& holder(std::shared_ptr<T> object, std::string typeName) {
        GcObject* made = native::collector(interpreter).allocate<NativeHolder<T>>(std::move(object), std::move(typeName));
        instance->setField(Name("__holder"), Value(made));
        return *this;
    }

    ClassInstanceObject* object() const { return instance; }
    Value value() const { return Value(instance); }
    // Binds the object in the global scope under `name` (a module's own name) and returns it.
    Value publish(Name name) {
        native::defineGlobal(interpreter, name, Value(instance));
        return Value(instance);
    }
    Value publish() { return publish(instance->className); }

private:
    Interpreter& interpreter;
    native::TempRoots roots;
    ClassInstanceObject* instance;
};

} // namespace vesk
