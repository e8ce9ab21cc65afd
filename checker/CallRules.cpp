#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"
#include "checker/ValueChecks.h"
#include "frontend/ast/NodeCast.h"

namespace vesk {

namespace {

// An argument fits where its value may be stored: an int also fits a float parameter, since
// the call converts it.
bool fitsParameter(const Type& argument, const std::shared_ptr<Type>& parameter) {
    if (argument.kind == TypeKind::Int && parameter->kind == TypeKind::Float) return true;
    return argument.isAssignableTo(parameter);
}

std::string countText(size_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

// How many arguments a function takes, as a message says it: "2 arguments", "1 to 3
// arguments", "at most 1 argument", "at least 1 argument".
std::string expectedCount(const FunctionType& callee) {
    const size_t least = callee.requiredParams;
    if (callee.variadic) return "at least " + countText(least);
    const size_t most = callee.params.size();
    if (least == most) return countText(most);
    if (least == 0) return "at most " + countText(most);
    return std::to_string(least) + " to " + countText(most);
}

// The name a message gives the function a call names: a module's function with its module.
std::string calleeName(const Expression* callee, bool ofModule) {
    if (auto* identifier = nodeAs<const IdentifierExpr>(callee)) return "'" + identifier->name + "'";
    if (auto* member = nodeAs<const MemberExpr>(callee)) {
        auto* module = ofModule ? nodeAs<const IdentifierExpr>(member->object.get()) : nullptr;
        return "'" + (module ? module->name + "." : std::string()) + member->member + "'";
    }
    return "the function";
}

} // namespace

std::string TypeChecker::awaitAdvice(const Expression* value) {
    auto* call = nodeAs<const CallExpr>(value);
    const Expression* callee = call ? call->callee.get() : nullptr;
    if (!callee || !callee->staticType || callee->staticType->kind != TypeKind::Function) return {};
    const auto& function = static_cast<const FunctionType&>(*callee->staticType);
    if (!function.asyncResult) return {};
    std::string result = function.asyncResult->kind == TypeKind::Void ? "" : " for its '" + function.asyncResult->toString() + "'";
    return calleeName(callee, false) + " is async: its call gives a Future; write 'await' before the call to wait" + result;
}

// Whether `object` names a built-in module object (not a variable that shadows it).
bool TypeChecker::namesModule(const Expression* object) {
    auto* name = nodeAs<const IdentifierExpr>(object);
    if (!name || !object->staticType) return false;
    Symbol* symbol = currentScope->lookup(name->name);
    if (!symbol || symbol->type != object->staticType) return false;
    // The thread module is declared as a variable of its own class.
    return symbol->kind == SymbolKind::Module || (symbol->kind == SymbolKind::Variable && symbol->type->name == "thread_module");
}

// Calls are compared with the declarations that list every parameter: those of the program,
// the global built-in functions, the functions of built-in modules and the methods of strings
// and arrays. Methods of built-in classes and values of function type from elsewhere are left
// to the natives.
void TypeChecker::checkCall(CallExpr& node, const FunctionType& callee) {
    if (callee.declaredByScript) {
        std::string name = calleeName(node.callee.get(), false);
        if (callee.body) {
            auto* identifier = nodeAs<const IdentifierExpr>(node.callee.get());
            Symbol* symbol = identifier ? currentScope->lookup(identifier->name) : nullptr;
            recordRun(callee.body, name, node.location, !symbol || declaredYet(identifier->name, symbol->location));
        }
        return checkArguments(node, callee, name);
    }
    if (auto* identifier = nodeAs<const IdentifierExpr>(node.callee.get())) {
        Symbol* symbol = currentScope->lookup(identifier->name);
        if (symbol && symbol->kind == SymbolKind::Function && symbol->type.get() == &callee)
            checkArguments(node, callee, calleeName(identifier, false));
    } else if (auto* member = nodeAs<const MemberExpr>(node.callee.get())) {
        if (namesModule(member->object.get())) checkArguments(node, callee, calleeName(member, true));
        // A method of a string or an array: the member rule gave its declaration.
        else if (const Expression* object = member->object.get(); object && object->staticType &&
                 (object->staticType->kind == TypeKind::String || object->staticType->kind == TypeKind::Array))
            checkArguments(node, callee, calleeName(member, false));
    }
}

// A call of a function whose declaration the checker knows gives as many arguments as it
// takes, each fit for its parameter. A site whose every argument is proven to pass the
// parameter's run-time check records that for the script function it was proven for.
void TypeChecker::checkArguments(CallExpr& node, const FunctionType& callee, const std::string& name) {
    const size_t count = node.arguments.size();
    if (!callee.takes(count)) {
        std::string expected = expectedCount(callee);
        diagnostics.error("E0028", name + " expects " + expected + ", found " + std::to_string(count), node.location,
                          {{"expected", expected}, {"found", countText(count)}});
        return;
    }
    bool proven = callee.body != nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        const std::shared_ptr<Type>* parameter = callee.parameterFor(i);
        const std::shared_ptr<Type>* found = argument ? &argument->staticType : nullptr;
        if (!found || !*found || !parameter || !*parameter) {
            proven = false;
            continue;
        }
        if (valueCheckFor(*parameter, argument) != ValueCheck::None) proven = false;
        if (fitsParameter(**found, *parameter)) continue;
        std::string expectedText = (*parameter)->toString();
        std::string foundText = (*found)->toString();
        bool named = i < callee.paramNames.size();
        std::string place = named ? "parameter '" + callee.paramNames[i] + "'" : "parameter " + std::to_string(i + 1);
        std::string help = awaitAdvice(argument);
        if (help.empty())
            help = named ? "pass a value of type '" + expectedText + "' to '" + callee.paramNames[i] + "'"
                         : "pass a value of type '" + expectedText + "' as argument " + std::to_string(i + 1) + " of " +
                               name;
        diagnostics.error("E0012",
                          "type mismatch: cannot assign value of type '" + foundText + "' to " + place + " of type '" +
                              expectedText + "'",
                          argument->location, {{"expected", expectedText}, {"found", foundText}, {"help", help}});
    }
    if (proven) node.argumentsProvenFor = callee.body;
}

} // namespace vesk
