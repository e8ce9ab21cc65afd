#include "frontend/ast/NodeCast.h"
#include "checker/TypeChecker.h"
#include "checker/ValueChecks.h"

namespace vesk {

// Modules first, then every top-level class, then class members and function signatures,
// and only then the visit: code may use a class or call a function declared further down.
void TypeChecker::check(Program& program) {
    for (const auto& statement : program.statements) {
        if (auto* use = nodeAs<UseStmt>(statement.get()))
            for (const auto& name : use->modules) loadModule(name, use->location);
    }
    for (const auto& statement : program.statements) {
        if (auto* declaration = nodeAs<ClassDeclStmt>(statement.get())) declareClass(*declaration);
    }
    for (const auto& statement : program.statements) {
        if (auto* declaration = nodeAs<ClassDeclStmt>(statement.get())) {
            declareClassMembers(*declaration);
        } else if (auto* function = nodeAs<FunctionDeclStmt>(statement.get())) {
            auto type = declareSignature(*function);
            currentScope->define(Symbol(SymbolKind::Function, function->name, type, function->location));
            function->functionType = std::move(type);
        }
    }
    program.accept(*this);
}

void TypeChecker::visit(Program& program) { visitStatements(program.statements); }

void TypeChecker::visit(UseStmt& statement) {
    for (const auto& name : statement.modules) loadModule(name, statement.location);
}

void TypeChecker::declareClass(ClassDeclStmt& node) {
    auto type = makeClassType(node.name);
    namedTypes[node.name] = type;
    currentScope->define(Symbol(SymbolKind::Class, node.name, type, node.location));
    node.classType = std::move(type);
}

void TypeChecker::declareClassMembers(ClassDeclStmt& node) {
    auto* type = dynamic_cast<ClassType*>(node.classType.get());
    if (!type) return;
    for (const auto& field : node.fields) {
        auto fieldType = resolveType(field->typeName, field->location);
        type->addField(field->name, fieldType);
        field->declaredType = std::move(fieldType);
    }
    for (const auto& method : node.methods) {
        auto methodType = declareSignature(*method);
        type->addMethod(method->name, methodType);
        method->functionType = std::move(methodType);
    }
}

// Resolves parameter and return annotations (storing each parameter's type in the tree)
// and returns the function type; `async` plays no part.
std::shared_ptr<Type> TypeChecker::declareSignature(FunctionDeclStmt& node) {
    std::vector<std::shared_ptr<Type>> params;
    params.reserve(node.parameters.size());
    for (auto& parameter : node.parameters) {
        parameter.resolvedType = resolveType(parameter.typeName, parameter.location);
        parameter.valueCheck = valueCheckFor(parameter.resolvedType, nullptr);
        params.push_back(parameter.resolvedType);
    }
    return Type::makeFunction(resolveType(node.returnType, node.location), std::move(params));
}

} // namespace vesk
