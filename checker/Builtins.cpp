/*
 * Fills a fresh global scope and the table of type names with what a program can use without
 * declaring it. Types that annotations may name go into namedTypes, while values, functions and
 * classes become symbols in the scope. Later entries build on earlier ones, so the order matters:
 * Error is needed by Future, Future by sleep, and the preloaded modules come last. The signatures
 * given here are the ones that calls of the global functions are checked against.
 */
#include "checker/ArrayType.h"
#include "checker/ClassType.h"
#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"
#include "frontend/modules/BuiltinModules.h"

namespace vesk {

namespace {

std::shared_ptr<Type> fn(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params = {}) {
    return Type::makeFunction(std::move(returnType), std::move(params));
}

} // namespace

void TypeChecker::initBuiltins() {
    // Must come first, because defineSymbol writes to whatever scope is current when it is called.
    currentScope = std::make_shared<Scope>();
    // Built-ins have no place in a source file, so they all share this default location.
    const SourceLocation builtin;
    auto defineSymbol = [&](SymbolKind kind, const char* name, std::shared_ptr<Type> type) {
        currentScope->define(Symbol(kind, name, std::move(type), builtin));
    };

    namedTypes["int"] = Type::Int();
    namedTypes["float"] = Type::Float();
    namedTypes["string"] = Type::String();
    namedTypes["Boolean"] = Type::Boolean();
    namedTypes["bool"] = Type::Boolean();
    namedTypes["void"] = Type::Void();
    namedTypes["any"] = Type::Any();

    const auto& any = Type::Any();
    const auto& str = Type::String();
    // Missing arguments that have a meaning (no prompt, no message, no delay) may be left
    // out; those that only make the native give up (min of one number) may not.
    auto print = FunctionType::repeating(Type::Void(), {any}, 0);
    // Exactly two arguments of any type; the result is any as well, so the argument types do not
    // carry through.
    auto minMax = fn(any, {any, any});
    defineSymbol(SymbolKind::Function, "print", print);
    defineSymbol(SymbolKind::Function, "println", print);
    // The last number is how many arguments are required: input takes none or one, while assert
    // below, with 1, needs its condition but not its message.
    defineSymbol(SymbolKind::Function, "input", FunctionType::withOptional(str, {str}, 0));
    defineSymbol(SymbolKind::Function, "input_int", FunctionType::withOptional(Type::Int(), {str}, 0));
    defineSymbol(SymbolKind::Function, "input_float", FunctionType::withOptional(Type::Float(), {str}, 0));
    defineSymbol(SymbolKind::Function, "typeof", fn(str, {any}));
    defineSymbol(SymbolKind::Function, "sizeof", fn(Type::Int(), {any}));
    defineSymbol(SymbolKind::Function, "min", minMax);
    defineSymbol(SymbolKind::Function, "max", minMax);
    defineSymbol(SymbolKind::Function, "abs", fn(any, {any}));
    defineSymbol(SymbolKind::Function, "assert", FunctionType::withOptional(Type::Void(), {Type::Boolean(), str}, 1));
    defineSymbol(SymbolKind::Function, "panic", FunctionType::withOptional(Type::Void(), {str}, 0));

    // List is another name for an array of any, not a class, so its values follow the array rules.
    auto list = Type::makeArray(any);
    namedTypes["List"] = list;
    defineSymbol(SymbolKind::Function, "List", fn(list));

    auto error = makeClassType("Error");
    error->addField("message", str);
    error->addField("name", str);
    error->addField("stack", str);
    for (const char* method : {"toString", "stackTrace", "getMessage", "getName"}) error->addMethod(method, fn(str));
    namedTypes["Error"] = error;
    defineSymbol(SymbolKind::Class, "Error", error);

    auto future = makeClassType("Future");
    future->addField("status", str);
    future->addField("value", any);
    future->addField("error", error);
    // Each of these gives a Future again, so calls can be chained.
    for (const char* method : {"then", "catchError", "finally"}) future->addMethod(method, fn(future, {any}));
    for (const char* method : {"isCompleted", "isResolved", "isRejected", "isCancelled"})
        future->addMethod(method, fn(Type::Boolean()));
    future->addMethod("getResult", fn(any));
    future->addMethod("getState", fn(str));
    future->addMethod("cancel", fn(Type::Boolean()));
    future->addField("__future__", any);
    // Set once the fields and methods above are all in place; a member added to Future needs its
    // entry there too.
    future->membersKnown = true;
    namedTypes["Future"] = future;
    // functionTypeOf gives this type to calls of async functions; while it is null, they keep
    // their declared return type.
    futureType = future;
    defineSymbol(SymbolKind::Class, "Future", future);

    auto token = makeClassType("CancellationToken");
    token->addMethod("cancel", fn(Type::Void()));
    token->addMethod("isCancelled", fn(Type::Boolean()));
    token->addMethod("throwIfCancelled", fn(Type::Void()));
    token->membersKnown = true;
    namedTypes["CancellationToken"] = token;
    defineSymbol(SymbolKind::Class, "CancellationToken", token);

    defineSymbol(SymbolKind::Function, "sleep", FunctionType::withOptional(future, {Type::Int()}, 0));

    // Loaded through the same loadModule as a `use` statement, after the built-in types and names
    // exist.
    for (const BuiltinModule& module : builtinModules())
        if (module.preloaded) loadModule(std::string(module.name), builtin);
}

} // namespace vesk
