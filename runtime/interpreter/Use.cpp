// `use` of built-in modules.
#include "runtime/interpreter/Interpreter.h"

namespace vesk {

void Interpreter::visit(UseStmt& node) {
    for (const std::string& module : node.modules) {
        if (module == "math") initMathModule();
        // Script files and the other built-in modules are loaded by the modules runtime.
    }
}

} // namespace vesk
