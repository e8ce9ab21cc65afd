#include "checker/signatures/ConcurrencyDeclarations.h"

#include "checker/TypeChecker.h"

namespace vesk {

void declareThreadModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& any = Type::Any();
    auto module = checker.makeClassType("thread");
    module->addMethod("spawn", Type::makeFunction(Type::Void(), {any}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "thread", std::move(module), location));

    auto channel = checker.makeClassType("Channel");
    channel->addMethod("send", Type::makeFunction(Type::Void(), {any}));
    channel->addMethod("receive", Type::makeFunction(any, {}));
    channel->addMethod("receiveTimeout", Type::makeFunction(any, {Type::Int()}));
    checker.currentScope->define(Symbol(SymbolKind::Function, "Channel", Type::makeFunction(channel, {}), location));
}

void declareGCModule(TypeChecker& checker, const SourceLocation& location) {
    auto module = checker.makeClassType("gc");
    for (const char* name : {"collect", "allocatedBytes", "objectCount"})
        module->addMethod(name, Type::makeFunction(Type::Int(), {}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "gc", std::move(module), location));
}

} // namespace vesk
