// The gc module: a script's window on the collector's own figures.
#include "stdlib/system/GCModule.h"

#include "runtime/native/NativeApi.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

// The functions hold the interpreter by reference, so it must outlive the published object.
// Calling collect runs a collection and hands its result to the script, while the other two just
// read the collector's counters.
void initGCModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("gc"))
        .function(Name("collect"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(native::collector(interp).collect()));
        })
        .function(Name("allocatedBytes"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(native::collector(interp).bytesAllocated));
        })
        .function(Name("objectCount"), [&interp](const std::vector<Value>&) {
            return Value::fromInt(int64_t(native::collector(interp).objectCount));
        })
        .publish();
}

} // namespace vesk
