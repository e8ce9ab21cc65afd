// String interpolation: "{expression}" parts of string literals, evaluated in the current scope.
// A literal's parts are lexed and parsed once and kept with the literal; evaluation happens on
// every use, so the text follows the current values of the names it reads.
#include "frontend/ast/NodeCast.h"
#include "frontend/StringInterpolation.h"
#include "runtime/interpreter/InterpreterInline.h"

namespace vesk {

void InterpolationPlan::build(const std::string& text, size_t start) { pieces = splitInterpolation(text, start); }

std::string Interpreter::interpolateString(const std::string& text) {
    if (text.find_first_of("{\\") == std::string::npos) return text;
    InterpolationPlan plan;
    plan.build(text, 0);
    return runInterpolation(text, plan);
}

std::string Interpreter::runInterpolation(const std::string& text, const InterpolationPlan& plan) {
    std::string result;
    for (const InterpolationPlan::Piece& piece : plan.pieces) {
        if (!piece.expression) {
            result += piece.text;
            continue;
        }
        std::string value;
        if (expandPart(piece.expression, value)) {
            result += value;
            continue;
        }
        // A part that fails at run time stays as written: its brace, then the rest scanned anew.
        InterpolationPlan rest;
        rest.build(text, piece.open + 1);
        result += '{';
        result += runInterpolation(text, rest);
        break;
    }
    return result;
}

bool Interpreter::expandPart(const ExprPtr& expression, std::string& out) {
    size_t rootMark = tempRoots.size();
    Environment* scope = currentEnv;
    try {
        // An unbound bare name is left as written rather than printed as null. A bare name is
        // looked up once, by the name its node keeps, as evaluating it would look it up.
        if (auto* identifier = nodeAs<IdentifierExpr>(expression.get())) {
            auto& variable =
                nodeCache<VariableCache>(*identifier, [&] { return std::make_unique<VariableCache>(Name(identifier->name)); });
            identifier->runtimeShortcut = VariableShortcut;
            const Value* found = resolve(variable);
            if (!found) return false;
            out = found->toString();
            return true;
        }
        out = evaluate(expression).toString();
        return true;
    } catch (...) {
        currentEnv = scope;
        truncateRoots(rootMark);
        return false;
    }
}

} // namespace vesk
