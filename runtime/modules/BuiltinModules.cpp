#include "runtime/modules/BuiltinModules.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/ObjectBuilder.h"

namespace vesk {

namespace {

struct BuiltinModule {
    const char* name;
    // Null while the module's library is not part of the build: `use` then binds an empty
    // module object, so scripts that only name the module still run.
    void (Interpreter::*build)();
};

const BuiltinModule MODULES[] = {
    {"veui", nullptr},
    {"math", &Interpreter::initMathModule},
    {"filesystem", nullptr},
    {"time", nullptr},
    {"random", nullptr},
    {"gc", &Interpreter::initGCModule},
    {"os", nullptr},
    {"process", nullptr},
    {"url", nullptr},
    {"net", nullptr},
    {"http", nullptr},
    {"database", nullptr},
    {"csv", nullptr},
    {"dataframe", nullptr},
    {"tensor", nullptr},
    {"statistics", nullptr},
    {"algebra", nullptr},
    {"vector", nullptr},
    {"crypto", &Interpreter::initCryptoModule},
    {"regex", &Interpreter::initRegexModule},
    {"datetime", nullptr},
    {"encoding", &Interpreter::initEncodingModule},
    {"thread", &Interpreter::initThreadModule},
};

} // namespace

bool buildBuiltinModule(Interpreter& interpreter, const std::string& name) {
    for (const BuiltinModule& module : MODULES) {
        if (name != module.name) continue;
        if (module.build) (interpreter.*module.build)();
        else ObjectBuilder(interpreter, Name(name)).publish();
        return true;
    }
    return false;
}

} // namespace vesk
