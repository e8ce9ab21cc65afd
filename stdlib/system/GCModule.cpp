// The gc module: a script's window on the collector's own figures.
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

void Interpreter::initGCModule() {
    ObjectBuilder(*this, Name("gc"))
        .function(Name("collect"), [this](const std::vector<Value>&) {
            return Value::fromInt(int64_t(collector.collect()));
        })
        .function(Name("allocatedBytes"), [this](const std::vector<Value>&) {
            return Value::fromInt(int64_t(collector.bytesAllocated));
        })
        .function(Name("objectCount"), [this](const std::vector<Value>&) {
            return Value::fromInt(int64_t(collector.objectCount));
        })
        .publish();
}

} // namespace vesk
