#include "checker/ClassType.h"
#include "checker/DefiniteReturn.h"
#include "checker/FunctionType.h"
#include "checker/TupleType.h"
#include "checker/TypeChecker.h"
#include "checker/ValueChecks.h"

namespace vesk {

namespace {

std::string orElse(std::string advice, std::string otherwise) { return advice.empty() ? otherwise : advice; }

} // namespace

void TypeChecker::visit(VarDeclStmt& node) {
    std::shared_ptr<Type> declared = resolveType(node.typeName, node.location);
    node.declaredType = declared;
    node.declaredCheck = valueCheckFor(declared, nullptr);
    if (node.initializer) {
        node.initializer->accept(*this);
        const auto& found = node.initializer->staticType;
        node.valueCheck = valueCheckFor(declared, node.initializer.get());
        if (found && !found->isAssignableTo(declared)) {
            std::string expectedText = declared->toString();
            std::string foundText = found->toString();
            diagnostics.error("E0012",
                              "type mismatch: cannot assign value of type '" + foundText + "' to variable '" +
                                  node.name + "' of type '" + expectedText + "'",
                              node.initializer->location,
                              {{"expected", expectedText},
                               {"found", foundText},
                               {"help", orElse(awaitAdvice(node.initializer.get()),
                                               "assign a value of type '" + expectedText + "' to '" + node.name + "'")}});
        }
    }
    if (!currentScope->define(Symbol(SymbolKind::Variable, node.name, std::move(declared), node.location)))
        diagnostics.error("E0015", "variable '" + node.name + "' is already defined in this scope", node.location);
}

// Top-level functions and methods were declared by the passes. A function declared anywhere
// else (inside a function body or a block) is declared here, where it stands, before its
// body is checked: calling it, also from itself, then type-checks as it will run. A name this
// scope already holds is reported, and the first symbol keeps its place.
void TypeChecker::visit(FunctionDeclStmt& node) {
    reachDeclaration(node.name, node.location);
    if (!node.functionType) {
        node.functionType = declareSignature(node);
        defineLocal(Symbol(SymbolKind::Function, node.name, node.functionType, node.location));
    }
    checkFunction(node);
}

void TypeChecker::checkFunction(FunctionDeclStmt& node) {
    DeferredBody later(*this);
    // An async body runs from the event loop, after the top-level code.
    UsesOwner owner(*this, node.isAsync ? nullptr : node.body.get(), "calls '" + node.name + "'");
    enterScope();
    std::shared_ptr<Type> returnType = resolveType(node.returnType, node.location);
    std::shared_ptr<Type> savedReturnType = std::move(currentReturnType);
    currentReturnType = returnType;
    hasReturn = false;
    for (auto& parameter : node.parameters) {
        auto type = parameter.resolvedType ? parameter.resolvedType : resolveType(parameter.typeName, parameter.location);
        parameter.valueCheck = valueCheckFor(type, nullptr);
        currentScope->define(Symbol(SymbolKind::Variable, parameter.name, std::move(type), parameter.location));
    }
    if (node.body) node.body->accept(*this);

    const std::string& text = node.returnType;
    bool exempt = returnType->kind == TypeKind::Void || text == "void" || text.find("<void>") != std::string::npos ||
                  (node.isAsync && (text.empty() || text == "Future")) || returnType->kind == TypeKind::Any ||
                  (node.body && checkDefinitelyReturns(node.body));
    if (!exempt)
        diagnostics.error("E0025",
                          "not all code paths return a value in function '" + node.name + "' (expected return type '" +
                              returnType->toString() + "')",
                          node.location);

    currentReturnType = std::move(savedReturnType);
    exitScope();
}

// A class declared inside a function body or a block is declared here in the current
// scope (first definition wins), with its members typed, so that creating and using it
// type-checks. It is no entry of the program-wide named types: annotations find it
// through the scope chain while it is in sight.
void TypeChecker::visit(ClassDeclStmt& node) {
    reachDeclaration(node.name, node.location);
    DeferredBody later(*this); // field initializers run at `new`, methods when called
    if (!node.classType) {
        auto type = makeClassType(node.name);
        type->declaredByProgram = true;
        type->declaredAgain = declaredMoreThanOnce(node.name);
        type->membersKnown = !type->declaredAgain;
        // The run keeps one class per name: this one replaces any other of its name when it runs.
        if (auto global = getGlobalScope())
            for (const auto& held : global->classTypes)
                if (auto other = held.lock(); other && other != type && other->declaredByProgram && other->name == node.name) {
                    other->membersKnown = type->membersKnown = false;
                    other->declaredAgain = type->declaredAgain = true;
                }
        defineLocal(Symbol(SymbolKind::Class, node.name, type, node.location));
        node.classType = std::move(type);
        declareClassMembers(node);
    }
    enterScope();
    currentScope->define(Symbol(SymbolKind::Variable, "this", node.classType, node.location));
    {
        UsesOwner owner(*this, node.classType.get(), "creates '" + node.name + "'");
        bool declaredAgain = static_cast<const ClassType&>(*node.classType).declaredAgain;
        for (const auto& field : node.fields) {
            if (!field) continue;
            field->accept(*this);
            // A method may run on an instance another declaration made: its fields read as any
            // there, and a store into one is still checked against this declaration.
            if (Symbol* variable = declaredAgain ? currentScope->lookup(field->name) : nullptr) {
                variable->storeType = std::move(variable->type);
                variable->type = Type::Any();
            }
        }
    }
    for (const auto& method : node.methods)
        if (method && method->functionType)
            currentScope->define(Symbol(SymbolKind::Function, method->name, method->functionType, method->location));
    for (const auto& method : node.methods)
        if (method) checkFunction(*method);
    exitScope();
}

void TypeChecker::visit(LambdaExpr& node) {
    DeferredBody later(*this);
    UsesOwner owner(*this, node.isAsync ? nullptr : node.body.get(), "calls a function value");
    enterScope();
    std::vector<std::shared_ptr<Type>> params;
    params.reserve(node.parameters.size());
    for (auto& parameter : node.parameters) {
        parameter.resolvedType = resolveType(parameter.typeName, parameter.location);
        parameter.valueCheck = valueCheckFor(parameter.resolvedType, nullptr);
        params.push_back(parameter.resolvedType);
        currentScope->define(Symbol(SymbolKind::Variable, parameter.name, parameter.resolvedType, parameter.location));
    }
    std::shared_ptr<Type> returnType = resolveType(node.returnType, node.location);
    std::shared_ptr<Type> savedReturnType = std::move(currentReturnType);
    currentReturnType = returnType;
    if (node.body) node.body->accept(*this);
    currentReturnType = std::move(savedReturnType);
    exitScope();
    auto type = functionTypeOf(std::move(returnType), std::move(params), node.isAsync);
    for (const auto& parameter : node.parameters) type->paramNames.push_back(parameter.name);
    type->body = node.body.get();
    node.functionType = type;
    node.staticType = std::move(type);
}

void TypeChecker::visit(DestructuringVarDeclStmt& node) {
    visitExpression(node.initializer);
    const TupleType* tuple = nullptr;
    if (node.initializer && node.initializer->staticType && node.initializer->staticType->kind == TypeKind::Tuple)
        tuple = static_cast<const TupleType*>(node.initializer->staticType.get());
    for (size_t i = 0; i < node.bindings.size(); ++i) {
        auto& binding = node.bindings[i];
        std::shared_ptr<Type> type;
        if (!binding.typeName.empty()) {
            type = resolveType(binding.typeName, binding.location);
            binding.valueCheck = valueCheckFor(type, tuple && tuple->elements.size() > i ? tuple->elements[i] : nullptr);
        } else if (tuple && tuple->elements.size() > i) type = tuple->elements[i];
        else type = Type::Any();
        currentScope->define(Symbol(SymbolKind::Variable, binding.name, std::move(type), binding.location));
    }
}

} // namespace vesk
