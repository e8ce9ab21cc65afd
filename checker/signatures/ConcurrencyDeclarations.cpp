#include "checker/signatures/ConcurrencyDeclarations.h"

#include "checker/TypeChecker.h"

namespace vesk {

void declareThreadModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& any = Type::Any();
    // Channel is a class here (the runtime's global function of that name makes its instances),
    // so `Channel()` has the type Channel and `Channel` and `Channel<T>` are type names.
    auto channel = checker.makeClassType("Channel");
    channel->membersKnown = true;
    channel->addMethod("send", Type::makeFunction(Type::Void(), {any}));
    channel->addMethod("receive", Type::makeFunction(any, {}));
    channel->addMethod("receiveTimeout", Type::makeFunction(any, {Type::Int()}));
    checker.namedTypes["Channel"] = channel;
    checker.currentScope->define(Symbol(SymbolKind::Class, "Channel", channel, location));

    // The module object is a variable of a class that names no type.
    auto module = checker.makeClassType("thread_module");
    module->membersKnown = true;
    module->addMethod("spawn", Type::makeFunction(Type::Void(), {any}));
    checker.currentScope->define(Symbol(SymbolKind::Variable, "thread", std::move(module), location));
}

void declareGCModule(TypeChecker& checker, const SourceLocation& location) {
    auto module = checker.makeClassType("gc");
    for (const char* name : {"collect", "allocatedBytes", "objectCount"})
        module->addMethod(name, Type::makeFunction(Type::Int(), {}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "gc", std::move(module), location));
}

} // namespace vesk
