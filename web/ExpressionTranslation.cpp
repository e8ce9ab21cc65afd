/*
 * Translates expression trees into JavaScript text by testing the node type and recursing into the
 * operands. Identifiers are resolved against the name sets the component translation fills: state
 * becomes `state.x`, props go through nameRead, and other names stay bare. Writes to state are
 * handed to compileStateUpdate instead of being written as plain assignments. Lambdas open a
 * NameScope, so their parameters hide props of the same name only inside them.
 */
#include "web/WebCompiler.h"

#include "frontend/ast/AST.h"
#include "web/JsString.h"
#include "web/NameScope.h"

namespace vesk {

namespace {

// Relies on the assignment operators standing together in TokenType, from Assign to PercentAssign.
// A new one placed outside that range would be compiled as an ordinary binary operator.
bool isAssignmentOperator(TokenType op) { return op >= TokenType::Assign && op <= TokenType::PercentAssign; }

// Equality is written in its strict form, so JavaScript does not convert the operands' types
// before comparing.
std::string_view binaryOperator(TokenType op) {
    switch (op) {
    case TokenType::EqualEqual: return "===";
    case TokenType::NotEqual: return "!==";
    default: return tokenTypeSpelling(op);
    }
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// A prop reads as `_props.x` in code that may run later and as the bare local while props count as
// values. A bound name wins over a prop, otherwise a lambda parameter would be turned into a prop
// read.
std::string WebCompiler::nameRead(const std::string& name) const {
    if (propsAsValues || !propNames.count(name)) return name;
    for (const auto& bound : boundNames)
        if (bound == name) return name;
    return "_props." + name;
}

std::string WebCompiler::compileExpression(const std::shared_ptr<Expression>& expression, bool inRender) {
    // An empty result means there is no expression; callers put null, undefined or an empty string
    // in its place.
    if (!expression) return {};
    Expression* node = expression.get();

    if (auto* literal = dynamic_cast<LiteralExpr*>(node)) {
        switch (literal->kind) {
        case LiteralExpr::String: return jsString(literal->text);
        case LiteralExpr::Null: return "null";
        default: return literal->text;
        }
    }
    if (auto* identifier = dynamic_cast<IdentifierExpr*>(node))
        return stateNames.count(identifier->name) ? "state." + identifier->name : nameRead(identifier->name);
    if (auto* binary = dynamic_cast<BinaryExpr*>(node)) {
        if (isAssignmentOperator(binary->op)) {
            auto* target = dynamic_cast<IdentifierExpr*>(binary->left.get());
            if (target && stateNames.count(target->name)) return compileStateUpdate(target->name, binary->op, binary->right);
            return compileExpression(binary->left, inRender) + " " + std::string(tokenTypeSpelling(binary->op)) + " " +
                   compileExpression(binary->right, inRender);
        }
        // The parentheses keep the tree's grouping without comparing precedences: a product of `a
        // + b` and `c` comes out as `((a + b) * c)`.
        return "(" + compileExpression(binary->left, inRender) + " " + std::string(binaryOperator(binary->op)) + " " +
               compileExpression(binary->right, inRender) + ")";
    }
    if (auto* unary = dynamic_cast<UnaryExpr*>(node)) {
        if (unary->op == TokenType::PlusPlus || unary->op == TokenType::MinusMinus) {
            auto* target = dynamic_cast<IdentifierExpr*>(unary->operand.get());
            // Increments of state take the same path as assignments, with a null right side, since
            // the operator says all.
            if (target && stateNames.count(target->name)) return compileStateUpdate(target->name, unary->op, nullptr);
            return compileExpression(unary->operand, inRender) + (unary->op == TokenType::PlusPlus ? "++" : "--");
        }
        std::string operand = compileExpression(unary->operand, inRender);
        if (unary->op == TokenType::Not) return "!" + operand;
        // "-" before "-x" would read as a decrement.
        if (unary->op == TokenType::Minus) return operand.starts_with("-") ? "-(" + operand + ")" : "-" + operand;
        return operand;
    }
    if (auto* call = dynamic_cast<CallExpr*>(node)) {
        std::string js = compileExpression(call->callee, inRender) + "(";
        for (size_t i = 0; i < call->arguments.size(); ++i) {
            if (i > 0) js += ", ";
            js += compileExpression(call->arguments[i], inRender);
        }
        return js + ")";
    }
    if (auto* member = dynamic_cast<MemberExpr*>(node)) {
        std::string object = compileExpression(member->object, inRender);
        // A tuple index is no JavaScript property name after a dot.
        if (allDigits(member->member)) return object + "[" + member->member + "]";
        return object + "." + member->member;
    }
    if (auto* index = dynamic_cast<IndexExpr*>(node))
        return compileExpression(index->object, inRender) + "[" + compileExpression(index->index, inRender) + "]";
    if (auto* array = dynamic_cast<ArrayLiteralExpr*>(node)) {
        std::string js = "[";
        for (size_t i = 0; i < array->elements.size(); ++i) {
            if (i > 0) js += ", ";
            js += compileExpression(array->elements[i], inRender);
        }
        return js + "]";
    }
    if (auto* lambda = dynamic_cast<LambdaExpr*>(node)) {
        // Opened before the parameters are bound, so its mark lies below them and they are dropped
        // on every return path. Props are read live inside, because the lambda may run long after
        // the component is made. With a prop `n`, `(n) => n + 1` keeps its own `n`, while `() => n
        // + 1` reads `_props.n`.
        NameScope scope(*this, false);
        std::string js = "(";
        for (size_t i = 0; i < lambda->parameters.size(); ++i) {
            if (i > 0) js += ", ";
            js += lambda->parameters[i].name;
            boundNames.push_back(lambda->parameters[i].name);
        }
        js += ") => ";
        if (!lambda->body) return js + "{}";
        // A body that is just one return is written in the short form, `(a) => a`; other bodies
        // keep their braces and statements.
        if (lambda->body->statements.size() == 1) {
            if (auto* result = dynamic_cast<ReturnStmt*>(lambda->body->statements.front().get())) {
                // A bare return yields undefined; the value must not read as a block.
                if (!result->value) return js + "undefined";
                std::string value = compileExpression(result->value, false);
                return js + (value.empty() ? std::string("undefined") : value);
            }
        }
        return js + "{\n" + compileStatement(lambda->body, 1, false) + "}";
    }
    // new, await, tuples and ranges have no translation; they stand as undefined so that the
    // surrounding expression stays valid.
    return "undefined";
}

} // namespace vesk
