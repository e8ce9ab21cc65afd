#pragma once

#include <string>

namespace vesk {

class Interpreter;

// The one table of built-in module names and their builders. A builder makes a new module
// object and binds it globally under the module's name. True when `name` is built in.
bool buildBuiltinModule(Interpreter& interpreter, const std::string& name);

} // namespace vesk
