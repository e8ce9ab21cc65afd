// The gc module: a script's window on the collector's own figures.
#include "stdlib/system/GCModule.h"

#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

void initGCModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("gc"))
        .function(Name("collect"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(interp.collector.collect()));
        })
        .function(Name("allocatedBytes"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(interp.collector.bytesAllocated));
        })
        .function(Name("objectCount"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(interp.collector.objectCount));
        })
        .publish();
}

} // namespace vesk
