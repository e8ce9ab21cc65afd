// The checker refuses a member that a built-in module does not declare, so every member the
// running module object offers must be declared.
#include <gtest/gtest.h>

#include <set>

#include "checker/ClassType.h"
#include "checker/TypeChecker.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/modules/BuiltinModules.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/ClassInstanceObject.h"

namespace vesk {
namespace {

std::set<std::string> runtimeMembers(const BuiltinModule& module) {
    DiagnosticEngine engine;
    Interpreter interpreter(engine);
    if (!module.preloaded) module.build(interpreter);
    std::set<std::string> names;
    Value object = interpreter.globalScope()->get(Name(std::string(module.name)));
    if (auto* instance = object.as<ClassInstanceObject>())
        for (const auto& field : instance->fields) names.insert(field.first.str());
    return names;
}

TEST(ModuleMembers, EveryMemberOfAModuleObjectIsDeclared) {
    size_t checked = 0;
    for (const BuiltinModule& module : builtinModules()) {
        if (!module.build || !module.declare) continue;
        DiagnosticEngine engine;
        TypeChecker checker(engine);
        checker.loadModule(std::string(module.name), SourceLocation());
        Symbol* symbol = checker.getGlobalScope()->lookup(std::string(module.name));
        if (!symbol || symbol->kind != SymbolKind::Module) continue; // its members are not refused
        const auto& declared = static_cast<const ClassType&>(*symbol->type);
        for (const std::string& name : runtimeMembers(module))
            EXPECT_TRUE(declared.fields.count(name) || declared.methods.count(name)) << module.name << "." << name;
        ++checked;
    }
    EXPECT_GE(checked, 15u);
}

} // namespace
} // namespace vesk
