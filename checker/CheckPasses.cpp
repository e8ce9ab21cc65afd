/*
 * Checks one program in passes that first collect declarations and then visit the code, leaving
 * the resolved types in the tree. A class is made in two steps: declareClass registers an empty
 * type under its name, and declareClassMembers fills it once every class of the program is
 * registered. Functions and methods share declareSignature, whose result goes both to the symbol
 * or class and to the tree node. The state that describes one program's top-level order is set
 * aside on entry to check and put back at its end, since checks can nest.
 */
#include "frontend/ast/NodeCast.h"
#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"
#include "checker/ValueChecks.h"

#include <algorithm>

namespace vesk {

// Modules first, then every top-level class, then class members and function signatures,
// and only then the visit: code may use a class or call a function declared further down.
void TypeChecker::check(Program& program) {
    // A module checked from within another program's visit has its own order of top-level code.
    auto outerNotYetDeclared = std::move(notYetDeclared);
    // A moved-from container may hold anything, so it is cleared before use.
    notYetDeclared.clear();
    int outerDepth = deferredDepth;
    deferredDepth = 0;
    TopLevelOrder outerOrder = std::move(order);
    order = TopLevelOrder();
    const void* outerOwner = usesOwner;
    usesOwner = nullptr;
    for (const auto& declaration : program.classDeclarations) {
        // These places are not reset between programs. Comparing file and offset keeps one
        // declaration from counting twice when it is met again. This must run before declareClass,
        // which asks declaredMoreThanOnce.
        auto& places = classDeclarationPlaces[declaration.name];
        const SourceLocation& at = declaration.location;
        if (std::none_of(places.begin(), places.end(),
                         [&](const SourceLocation& place) { return place.file == at.file && place.offset == at.offset; }))
            places.push_back(at);
    }
    for (size_t i = 0; i < program.statements.size(); ++i) {
        const Statement* statement = program.statements[i].get();
        const std::string* name = nullptr;
        const SourceLocation* location = nullptr;
        if (auto* declaration = nodeAs<const ClassDeclStmt>(statement))
            name = &declaration->name, location = &declaration->location;
        else if (auto* function = nodeAs<const FunctionDeclStmt>(statement))
            name = &function->name, location = &function->location;
        if (!name) continue;
        // A second top-level function or class of one name in this file, reported where it stands.
        auto [first, fresh] = order.declarations.try_emplace(*name, *location, i);
        // try_emplace keeps the first entry, so with f at statements 0, 3 and 5 both later ones
        // are reported against statement 0.
        if (!fresh) reportDefinedTwice(*name, first->second.first, *location);
    }

    for (const auto& statement : program.statements) {
        if (auto* use = nodeAs<UseStmt>(statement.get()))
            for (const auto& name : use->modules) loadModule(name, use->location);
    }
    // Every class name needs its type before any member is resolved, so that a field may have a
    // class declared further down.
    for (const auto& statement : program.statements) {
        if (auto* declaration = nodeAs<ClassDeclStmt>(statement.get())) declareClass(*declaration);
    }
    for (const auto& statement : program.statements) {
        if (auto* declaration = nodeAs<ClassDeclStmt>(statement.get())) {
            declareClassMembers(*declaration);
        } else if (auto* function = nodeAs<FunctionDeclStmt>(statement.get())) {
            auto type = declareSignature(*function);
            // Only a name that defineTopLevel accepts is marked as not yet declared. The symbol
            // gets a copy of the pointer, because the node takes the original below.
            if (defineTopLevel(Symbol(SymbolKind::Function, function->name, type, function->location)))
                notYetDeclared.emplace(function->name, function->location);
            function->functionType = std::move(type);
        }
    }
    program.accept(*this);
    // Runs while this program's order and owner are still in place; the outer ones return below.
    reportLaterUses();
    for (const auto& statement : program.statements)
        if (auto* variable = nodeAs<VarDeclStmt>(statement.get()))
            topLevelNames.try_emplace(variable->name, variable->location);

    // Nothing restores these automatically, so an early return added above would have to do it as
    // well.
    notYetDeclared = std::move(outerNotYetDeclared);
    deferredDepth = outerDepth;
    order = std::move(outerOrder);
    usesOwner = outerOwner;
}

void TypeChecker::visit(Program& program) {
    for (size_t i = 0; i < program.statements.size(); ++i) {
        // Uses the same numbering as the indexes stored in order.declarations, so the two can be
        // compared.
        order.statement = i;
        visitStatement(program.statements[i]);
    }
}

void TypeChecker::visit(UseStmt& statement) {
    // For a top-level `use`, check has already loaded these modules, so loadModule gets the names
    // a second time.
    for (const auto& name : statement.modules) loadModule(name, statement.location);
}

void TypeChecker::declareClass(ClassDeclStmt& node) {
    auto type = makeClassType(node.name);
    type->declaredByProgram = true;
    type->declaredAgain = declaredMoreThanOnce(node.name);
    type->membersKnown = !type->declaredAgain;
    auto earlier = namedTypes.find(node.name);
    auto* before = earlier != namedTypes.end() ? dynamic_cast<ClassType*>(earlier->second.get()) : nullptr;
    // Two program classes of one name both lose membersKnown. The earlier type may come from a
    // program checked before this place was known, so it is changed in place and whoever holds it
    // sees the change. A built-in class such as Error is replaced without being marked.
    if (before && before->declaredByProgram) {
        before->membersKnown = type->membersKnown = false;
        before->declaredAgain = type->declaredAgain = true;
    }
    namedTypes[node.name] = type;
    if (defineTopLevel(Symbol(SymbolKind::Class, node.name, type, node.location)))
        notYetDeclared.emplace(node.name, node.location);
    // The node keeps its own type, so declareClassMembers fills the right one even when namedTypes
    // already points to a later class of the same name.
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
        // Done for a repeated method as well, so that every method node gets its functionType.
        auto methodType = declareSignature(*method);
        // The run calls the first method of a name; a second one is reported and never typed.
        auto first = std::find_if(node.methods.begin(), node.methods.end(),
                                  [&](const auto& other) { return other && other->name == method->name; });
        // The search cannot come up empty, since the method matches its own name; finding another
        // node means this one is a repeat.
        if (first->get() != method.get())
            reportDefinedTwice(method->name, (*first)->location, method->location);
        else
            type->addMethod(method->name, methodType);
        method->functionType = std::move(methodType);
    }
}

// Resolves parameter and return annotations (storing each parameter's type in the tree)
// and returns the function type.
std::shared_ptr<Type> TypeChecker::declareSignature(FunctionDeclStmt& node) {
    std::vector<std::shared_ptr<Type>> params;
    params.reserve(node.parameters.size());
    for (auto& parameter : node.parameters) {
        parameter.resolvedType = resolveType(parameter.typeName, parameter.location);
        // No argument is known here, so the check depends on the declared type alone;
        // checkArguments asks again with the actual argument.
        parameter.valueCheck = valueCheckFor(parameter.resolvedType, nullptr);
        params.push_back(parameter.resolvedType);
    }
    auto type = functionTypeOf(resolveType(node.returnType, node.location), std::move(params), node.isAsync);
    type->paramNames.reserve(node.parameters.size());
    // Names are in the same order as params, so checkArguments can use one index for both.
    for (const auto& parameter : node.parameters) type->paramNames.push_back(parameter.name);
    // A plain pointer that does not own the body, so the tree must outlive its use. Calls use it
    // to tell which function their arguments were proven for.
    type->body = node.body.get();
    return type;
}

// Keeps what a call gives apart from what the body returns. An async function declared int gets
// Future as its result and int as asyncResult; one declared Future has Future for both. Without
// async, asyncResult stays empty, which awaitAdvice takes as nothing to await.
std::shared_ptr<FunctionType> TypeChecker::functionTypeOf(std::shared_ptr<Type> returnType,
                                                         std::vector<std::shared_ptr<Type>> params, bool isAsync) {
    std::shared_ptr<Type> result = returnType;
    // An async call returns its future at once; the body's result comes with `await`. One
    // declared to give a Future already gives that future.
    bool givesFuture = returnType->kind == TypeKind::Class && returnType->name == "Future";
    if (isAsync && !givesFuture && futureType) result = futureType;
    auto type = std::make_shared<FunctionType>(std::move(result), std::move(params));
    type->declaredByScript = true;
    if (isAsync) type->asyncResult = std::move(returnType);
    return type;
}

// A name without recorded places counts as declared once at most, so the answer is false.
bool TypeChecker::declaredMoreThanOnce(const std::string& className) const {
    auto found = classDeclarationPlaces.find(className);
    return found != classDeclarationPlaces.end() && found->second.size() > 1;
}

} // namespace vesk
