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

std::string calleeName(const Expression* callee) {
    if (auto* identifier = nodeAs<const IdentifierExpr>(callee)) return "'" + identifier->name + "'";
    if (auto* member = nodeAs<const MemberExpr>(callee)) return "'" + member->member + "'";
    return "the function";
}

std::string countText(size_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

} // namespace

// A call of a function the program declared gives as many arguments as it has parameters, each
// fit for its parameter. A site whose every argument is proven to pass the parameter's run-time
// check records that for the function it was proven for.
void TypeChecker::checkArguments(CallExpr& node, const FunctionType& callee) {
    const size_t count = node.arguments.size();
    if (count != callee.params.size()) {
        std::string expected = countText(callee.params.size());
        diagnostics.error("E0028",
                          calleeName(node.callee.get()) + " expects " + expected + ", found " + std::to_string(count),
                          node.location, {{"expected", expected}, {"found", countText(count)}});
        return;
    }
    bool proven = callee.body != nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Expression* argument = node.arguments[i].get();
        const std::shared_ptr<Type>& parameter = callee.params[i];
        const std::shared_ptr<Type>* found = argument ? &argument->staticType : nullptr;
        if (!found || !*found || !parameter) {
            proven = false;
            continue;
        }
        if (valueCheckFor(parameter, *found) != ValueCheck::None) proven = false;
        if (fitsParameter(**found, parameter)) continue;
        std::string expectedText = parameter->toString();
        std::string foundText = (*found)->toString();
        const std::string& name = i < callee.paramNames.size() ? callee.paramNames[i] : std::to_string(i + 1);
        diagnostics.error("E0012",
                          "type mismatch: cannot assign value of type '" + foundText + "' to parameter '" + name +
                              "' of type '" + expectedText + "'",
                          argument->location,
                          {{"expected", expectedText},
                           {"found", foundText},
                           {"help", "pass a value of type '" + expectedText + "' to '" + name + "'"}});
    }
    if (proven) node.argumentsProvenFor = callee.body;
}

} // namespace vesk
