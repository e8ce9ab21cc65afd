/*
 * Records the signatures of the `math` module object, where every parameter and every result is
 * Float, and defines it in the current scope.
 */
#include "checker/signatures/MathDeclarations.h"

#include "checker/TypeChecker.h"

namespace vesk {

void declareMathModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& f = Type::Float();
    auto module = checker.makeClassType("math");
    for (const char* name : {"sqrt", "sin", "cos", "tan", "floor", "ceil", "round"})
        module->addMethod(name, Type::makeFunction(f, {f}));
    module->addMethod("pow", Type::makeFunction(f, {f, f}));
    // No Int form is declared for abs, min or max: their result is Float whatever number they are
    // given.
    module->addMethod("abs", Type::makeFunction(f, {f}));
    module->addMethod("min", Type::makeFunction(f, {f, f}));
    module->addMethod("max", Type::makeFunction(f, {f, f}));
    module->addMethod("log", Type::makeFunction(f, {f}));
    module->addMethod("exp", Type::makeFunction(f, {f}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "math", std::move(module), location));
}

} // namespace vesk
