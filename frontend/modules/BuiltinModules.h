#pragma once

#include <span>
#include <string_view>

namespace vesk {

class Interpreter;
class TypeChecker;
struct SourceLocation;

// One built-in module: what `use NAME` binds at run time and what it declares for the checker.
// The rows live with the standard library (stdlib/ModuleTable.cpp), above both the checker and
// the interpreter; the program installs them at start-up, and both sides look names up here.
struct BuiltinModule {
    std::string_view name;
    // Makes the module's script object and binds it globally under its name. Null for a module
    // that exists only for the checker: at run time its name is then looked for as a file.
    void (*build)(Interpreter&) = nullptr;
    // Declares the module's typed interface in the checker's current scope; null declares nothing.
    void (*declare)(TypeChecker&, const SourceLocation&) = nullptr;
    // Present in every interpreter and checker from the start (math), without a `use`.
    bool preloaded = false;
};

// Makes `table` the built-in modules (it must outlive every checker and interpreter).
void installBuiltinModules(std::span<const BuiltinModule> table);
// The row of a built-in name (exact, case-sensitive), or null.
const BuiltinModule* findBuiltinModule(std::string_view name);
std::span<const BuiltinModule> builtinModules();

} // namespace vesk
