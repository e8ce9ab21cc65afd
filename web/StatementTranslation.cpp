#include "web/WebCompiler.h"

#include "frontend/ast/AST.h"
#include "web/JsString.h"

namespace vesk {

namespace {

std::string indentOf(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

const char* assignmentOperator(TokenType op) {
    switch (op) {
    case TokenType::PlusAssign: return "+=";
    case TokenType::MinusAssign: return "-=";
    case TokenType::StarAssign: return "*=";
    case TokenType::SlashAssign: return "/=";
    case TokenType::PercentAssign: return "%=";
    default: return "=";
    }
}

// Statements that JavaScript cannot hold where a rendered child (an expression) stands.
bool isStatementShaped(const Statement* statement) {
    return dynamic_cast<const VarDeclStmt*>(statement) || dynamic_cast<const AssignStmt*>(statement) ||
           dynamic_cast<const WebJsBlockStmt*>(statement) || dynamic_cast<const FunctionDeclStmt*>(statement) ||
           dynamic_cast<const ReturnStmt*>(statement);
}

std::string orNull(std::string text) { return text.empty() ? std::string("null") : text; }

} // namespace

std::string WebCompiler::compileStatement(const std::shared_ptr<Statement>& statement, int depth, bool inRender) {
    if (!statement) return {};
    const std::string indent = indentOf(depth);
    Statement* node = statement.get();

    if (auto* element = dynamic_cast<WebElementStmt*>(node)) return compileWebElement(*element, depth);
    if (auto* text = dynamic_cast<WebTextStmt*>(node)) return indent + compileTextStmt(*text, true);
    if (auto* block = dynamic_cast<BlockStmt*>(node)) {
        if (inRender && block->statements.size() == 1) return compileStatement(block->statements.front(), depth, true);
        if (inRender && block->statements.size() > 1) return renderModeBlock(block->statements, depth);
        std::string js;
        for (const auto& inner : block->statements) js += compileStatement(inner, depth, inRender);
        return js;
    }
    // Among rendered children a statement runs when the child is built and stands as its
    // result (null unless it returns one).
    if (inRender && isStatementShaped(node)) {
        return indent + "(() => {\n" + compileStatement(statement, depth + 1, false) + indent + "  return null;\n" +
               indent + "})()";
    }
    if (auto* declaration = dynamic_cast<VarDeclStmt*>(node)) {
        std::string value = declaration->initializer ? compileExpression(declaration->initializer, false) : "";
        return indent + "let " + declaration->name + " = " + orNull(value) + ";\n";
    }
    if (auto* assignment = dynamic_cast<AssignStmt*>(node)) {
        auto* target = dynamic_cast<IdentifierExpr*>(assignment->target.get());
        if (target && stateNames.count(target->name))
            return indent + compileStateUpdate(target->name, assignment->op, assignment->value) + ";\n";
        return indent + compileExpression(assignment->target, false) + " " + assignmentOperator(assignment->op) + " " +
               compileExpression(assignment->value, false) + ";\n";
    }
    if (auto* expression = dynamic_cast<ExprStmt*>(node)) {
        std::string value = compileExpression(expression->expression, inRender);
        if (inRender) return value.empty() ? std::string() : indent + value;
        return indent + value + ";\n";
    }
    if (auto* conditional = dynamic_cast<IfStmt*>(node)) {
        std::string condition = compileExpression(conditional->condition, false);
        if (inRender) {
            const std::string inner = indentOf(depth + 1);
            std::string js = indent + "vesk.when(\n";
            js += inner + "() => " + condition + ",\n";
            js += inner + "() => " + orNull(compileStatement(conditional->thenBranch, 0, true)) + ",\n";
            js += inner + "() => " + orNull(compileStatement(conditional->elseBranch, 0, true)) + "\n";
            return js + indent + ")";
        }
        std::string js = indent + "if (" + condition + ") {\n";
        js += compileStatement(conditional->thenBranch, depth + 1, false);
        js += indent + "}";
        if (conditional->elseBranch)
            js += " else {\n" + compileStatement(conditional->elseBranch, depth + 1, false) + indent + "}";
        return js + "\n";
    }
    if (auto* loop = dynamic_cast<ForeachStmt*>(node)) {
        std::string iterable = compileExpression(loop->iterable, false);
        if (inRender) {
            const std::string inner = indentOf(depth + 1);
            std::string js = indent + "vesk.forEach(\n";
            js += inner + "() => " + iterable + ",\n";
            js += inner + "(" + loop->variable + ", _idx) => " + orNull(compileStatement(loop->body, 0, true)) + "\n";
            return js + indent + ")";
        }
        return indent + "for (const " + loop->variable + " of " + iterable + ") {\n" +
               compileStatement(loop->body, depth + 1, false) + indent + "}\n";
    }
    if (auto* js = dynamic_cast<WebJsBlockStmt*>(node)) return indent + "/* JS Escape Hatch */\n" + js->code + "\n";
    if (auto* function = dynamic_cast<FunctionDeclStmt*>(node)) {
        std::string text = indent + (function->isAsync ? "async " : "") + "function " + function->name + "(";
        for (size_t i = 0; i < function->parameters.size(); ++i) {
            if (i > 0) text += ", ";
            text += function->parameters[i].name;
        }
        text += ") {\n";
        if (function->body)
            for (const auto& inner : function->body->statements) text += compileStatement(inner, depth + 1, false);
        return text + indent + "}\n";
    }
    if (auto* result = dynamic_cast<ReturnStmt*>(node)) {
        if (!result->value) return indent + "return;\n";
        return indent + "return " + compileExpression(result->value, false) + ";\n";
    }
    return {};
}

// Several children where one value is expected (a branch, a loop body, a route view): an
// array of them, which the runtime shows in order.
std::string WebCompiler::renderModeBlock(const std::vector<std::shared_ptr<Statement>>& statements, int depth) {
    const std::string indent = indentOf(depth);
    std::string js = indent + "[\n";
    for (size_t i = 0; i < statements.size(); ++i) {
        std::string item = compileStatement(statements[i], depth + 1, true);
        js += item.empty() ? indentOf(depth + 1) + "null" : item;
        if (i + 1 < statements.size()) js += ",";
        js += "\n";
    }
    return js + indent + "]";
}

std::string WebCompiler::compileStateUpdate(const std::string& name, TokenType op,
                                            const std::shared_ptr<Expression>& value) {
    const std::string target = "state." + name;
    switch (op) {
    case TokenType::PlusPlus: return target + "++";
    case TokenType::MinusMinus: return target + "--";
    case TokenType::Assign: return target + " = " + compileExpression(value, false);
    default: return target + " " + assignmentOperator(op) + " (" + compileExpression(value, false) + ")";
    }
}

} // namespace vesk
