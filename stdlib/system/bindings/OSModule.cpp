// The os module: build constants, host name, directories and environment variables.
#include "stdlib/system/bindings/OSModule.h"

#include "runtime/native/ObjectBuilder.h"
#include "stdlib/system/OperatingSystem.h"
#include "stdlib/system/bindings/StrictArgs.h"

namespace vesk {

using stdlib::OperatingSystem;

namespace {

using Args = std::vector<Value>;

NativeBody answer(Interpreter& interp, std::string (*read)()) {
    // The reader runs at each script call and not at binding time, so currentDirectory can give a
    // new answer after the directory has changed.
    return [&interp, read](const Args&) { return native::makeString(interp, read()); };
}

} // namespace

void initOSModule(Interpreter& interp) {
    ObjectBuilder(interp, Name("os"))
        .function(Name("name"), answer(interp, OperatingSystem::name))
        .function(Name("architecture"), answer(interp, OperatingSystem::architecture))
        .function(Name("hostname"), answer(interp, OperatingSystem::hostname))
        .function(Name("currentDirectory"), answer(interp, OperatingSystem::currentDirectory))
        .function(Name("homeDirectory"), answer(interp, OperatingSystem::homeDirectory))
        .function(Name("getEnv"), [&interp](const Args& args) {
            // isText also checks the argument count, so args[0] below is reached only when it
            // exists. A missing or non-string name gives an empty string.
            if (!StrictArgs::isText(args, 0)) return native::makeString(interp, std::string());
            return native::makeString(interp, OperatingSystem::getEnv(args[0].asString()));
        })
        .function(Name("setEnv"), [](const Args& args) {
            // Both arguments must be strings, with no conversion: a name with the integer 5 as
            // value sets nothing. The script gets the same empty Value either way, so it cannot
            // tell a skipped call from one that was made.
            if (StrictArgs::isText(args, 0) && StrictArgs::isText(args, 1))
                OperatingSystem::setEnv(args[0].asString(), args[1].asString());
            return Value();
        })
        .publish();
}

} // namespace vesk
