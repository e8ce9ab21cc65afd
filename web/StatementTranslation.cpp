/*
 * Turns statements of the syntax tree into JavaScript text, appended to one output string. The
 * same statement has two forms, chosen by `inRender`: among rendered children it must be a
 * JavaScript expression, elsewhere it is an ordinary statement ending in a newline. emitStatement
 * picks the form by node type and calls itself for nested parts, with emitRenderBlock and
 * emitOrNull covering places where exactly one value is expected. Names declared on the way are
 * added to `boundNames`, so statements must be emitted in source order.
 */
#include "web/WebCompiler.h"

#include "frontend/ast/AST.h"
#include "web/JsString.h"
#include "web/NameScope.h"

namespace vesk {

namespace {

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

// Fills in a missing value: a declaration without an initializer becomes `let x = null;`.
std::string orNull(std::string text) { return text.empty() ? std::string("null") : text; }

} // namespace

std::string WebCompiler::compileStatement(const std::shared_ptr<Statement>& statement, int depth, bool inRender) {
    std::string js;
    emitStatement(js, statement, depth, inRender);
    return js;
}

// Appends to `out` rather than returning text: nested elements and branches would otherwise
// copy everything below them once per level.
void WebCompiler::emitStatement(std::string& out, const std::shared_ptr<Statement>& statement, int depth,
                                bool inRender) {
    // Writes nothing at all for null. emitOrNull and emitRenderBlock compare the output's size
    // before and after to notice an empty result, so a path that gives no text must not write even
    // its indentation.
    if (!statement) return;
    const size_t indent = static_cast<size_t>(depth) * 2;
    Statement* node = statement.get();

    if (auto* element = dynamic_cast<WebElementStmt*>(node)) return emitWebElement(out, *element, depth);
    if (auto* text = dynamic_cast<WebTextStmt*>(node)) {
        out.append(indent, ' ');
        out += compileTextStmt(*text, true);
        return;
    }
    if (auto* block = dynamic_cast<BlockStmt*>(node)) {
        // A lone child stands for itself, without an array around it. An empty block in render
        // mode falls through to the loop below and writes nothing, which the callers turn into
        // null.
        if (inRender && block->statements.size() == 1) return emitStatement(out, block->statements.front(), depth, true);
        if (inRender && block->statements.size() > 1) return emitRenderBlock(out, block->statements, depth);
        for (const auto& inner : block->statements) emitStatement(out, inner, depth, inRender);
        return;
    }
    // Among rendered children a statement runs when the child is built and stands as its
    // result (null unless it returns one).
    if (inRender && isStatementShaped(node)) {
        // Wraps the statement in a function that is called on the spot. The inner call passes
        // false for `inRender`; with true it would come back to this branch without end. An
        // assignment `total = 1` becomes an arrow function holding `total = 1;` and `return
        // null;`. A variable declared this way is local to that function, so the sibling children
        // cannot see it.
        NameScope scope(*this, propsAsValues);
        out.append(indent, ' ');
        out += "(() => {\n";
        emitStatement(out, statement, depth + 1, false);
        out.append(indent, ' ');
        out += "  return null;\n";
        out.append(indent, ' ');
        out += "})()";
        return;
    }
    if (auto* declaration = dynamic_cast<VarDeclStmt*>(node)) {
        // The initializer is compiled before the name joins `boundNames`, so it is translated
        // against the names known before this declaration.
        std::string value = declaration->initializer ? compileExpression(declaration->initializer, false) : "";
        out.append(indent, ' ');
        out += "let " + declaration->name + " = " + orNull(value) + ";\n";
        boundNames.push_back(declaration->name);
        return;
    }
    if (auto* assignment = dynamic_cast<AssignStmt*>(node)) {
        out.append(indent, ' ');
        auto* target = dynamic_cast<IdentifierExpr*>(assignment->target.get());
        // Only a plain identifier that names a state takes this path; a target such as `items[0]`
        // is compiled as an expression below.
        if (target && stateNames.count(target->name)) {
            out += compileStateUpdate(target->name, assignment->op, assignment->value) + ";\n";
            return;
        }
        out += compileExpression(assignment->target, false) + " " + assignmentOperator(assignment->op) + " " +
               compileExpression(assignment->value, false) + ";\n";
        return;
    }
    if (auto* expression = dynamic_cast<ExprStmt*>(node)) {
        std::string value = compileExpression(expression->expression, inRender);
        // Leaves before the indentation is written, so the caller still sees an empty result.
        if (inRender && value.empty()) return;
        out.append(indent, ' ');
        out += value;
        if (!inRender) out += ";\n";
        return;
    }
    if (auto* conditional = dynamic_cast<IfStmt*>(node)) {
        std::string condition = compileExpression(conditional->condition, false);
        out.append(indent, ' ');
        // The condition and both branches are handed over as functions, so the runtime decides
        // when to evaluate them. Without an else branch the last one reads `() => null`.
        if (inRender) {
            out += "vesk.when(\n";
            out.append(indent + 2, ' ');
            out += "() => " + condition + ",\n";
            out.append(indent + 2, ' ');
            out += "() => ";
            emitOrNull(out, conditional->thenBranch);
            out += ",\n";
            out.append(indent + 2, ' ');
            out += "() => ";
            emitOrNull(out, conditional->elseBranch);
            out += "\n";
            out.append(indent, ' ');
            out += ")";
            return;
        }
        out += "if (" + condition + ") {\n";
        {
            NameScope scope(*this, propsAsValues);
            emitStatement(out, conditional->thenBranch, depth + 1, false);
        }
        out.append(indent, ' ');
        out += "}";
        // An else-if arrives as an IfStmt in the else branch and is written as an `if` nested
        // inside the braces of `else`.
        if (conditional->elseBranch) {
            out += " else {\n";
            NameScope scope(*this, propsAsValues);
            emitStatement(out, conditional->elseBranch, depth + 1, false);
            out.append(indent, ' ');
            out += "}";
        }
        out += "\n";
        return;
    }
    if (auto* loop = dynamic_cast<ForeachStmt*>(node)) {
        // Compiled before the loop variable is bound, so a variable with the same name as the list
        // does not affect how the list is translated.
        std::string iterable = compileExpression(loop->iterable, false);
        NameScope scope(*this, propsAsValues);
        boundNames.push_back(loop->variable);
        out.append(indent, ' ');
        if (inRender) {
            out += "vesk.forEach(\n";
            out.append(indent + 2, ' ');
            out += "() => " + iterable + ",\n";
            out.append(indent + 2, ' ');
            // ReservedNames refuses `_idx` as a loop variable, so the two parameters cannot share
            // a name.
            out += "(" + loop->variable + ", _idx) => ";
            emitOrNull(out, loop->body);
            out += "\n";
            out.append(indent, ' ');
            out += ")";
            return;
        }
        out += "for (const " + loop->variable + " of " + iterable + ") {\n";
        emitStatement(out, loop->body, depth + 1, false);
        out.append(indent, ' ');
        out += "}\n";
        return;
    }
    // Reached only outside render mode, as the wrapper above takes the other case first. The code
    // is copied as written, without being re-indented.
    if (auto* js = dynamic_cast<WebJsBlockStmt*>(node)) {
        out.append(indent, ' ');
        out += "/* JS Escape Hatch */\n" + js->code + "\n";
        return;
    }
    if (auto* function = dynamic_cast<FunctionDeclStmt*>(node)) {
        out.append(indent, ' ');
        out += std::string(function->isAsync ? "async " : "") + "function " + function->name + "(";
        // Bound before the function's own scope opens, so the name belongs to the surrounding
        // scope and is already known while the body is compiled, as recursion needs.
        boundNames.push_back(function->name);
        NameScope scope(*this, false);
        for (size_t i = 0; i < function->parameters.size(); ++i) {
            if (i > 0) out += ", ";
            out += function->parameters[i].name;
            boundNames.push_back(function->parameters[i].name);
        }
        out += ") {\n";
        if (function->body)
            for (const auto& inner : function->body->statements) emitStatement(out, inner, depth + 1, false);
        out.append(indent, ' ');
        out += "}\n";
        return;
    }
    if (auto* result = dynamic_cast<ReturnStmt*>(node)) {
        out.append(indent, ' ');
        if (!result->value) out += "return;\n";
        else out += "return " + compileExpression(result->value, false) + ";\n";
    }
}

// A branch or loop body in render mode, written at depth 0; "null" when it gives no text.
void WebCompiler::emitOrNull(std::string& out, const std::shared_ptr<Statement>& statement) {
    // Depth 0, because the text continues a line that already holds `() => `, and leading spaces
    // would only widen it.
    const size_t before = out.size();
    emitStatement(out, statement, 0, true);
    if (out.size() == before) out += "null";
}

// Several children where one value is expected (a branch, a loop body, a route view): an
// array of them, which the runtime shows in order.
void WebCompiler::emitRenderBlock(std::string& out, const std::vector<std::shared_ptr<Statement>>& statements,
                                  int depth) {
    const size_t indent = static_cast<size_t>(depth) * 2;
    out.append(indent, ' ');
    out += "[\n";
    for (size_t i = 0; i < statements.size(); ++i) {
        // An empty child becomes null, so that no two commas meet and leave a hole in the array.
        // With two children, the second one empty, the lines are `[`, the first child with a
        // comma, `null` and `]`.
        const size_t before = out.size();
        emitStatement(out, statements[i], depth + 1, true);
        if (out.size() == before) {
            out.append(indent + 2, ' ');
            out += "null";
        }
        if (i + 1 < statements.size()) out += ",";
        out += "\n";
    }
    out.append(indent, ' ');
    out += "]";
}

std::string WebCompiler::compileStateUpdate(const std::string& name, TokenType op,
                                            const std::shared_ptr<Expression>& value) {
    // States live as properties of the `state` object: `count += 2` gives `state.count += (2)`,
    // and `count++` gives `state.count++`, where `value` is not used.
    const std::string target = "state." + name;
    switch (op) {
    case TokenType::PlusPlus: return target + "++";
    case TokenType::MinusMinus: return target + "--";
    case TokenType::Assign: return target + " = " + compileExpression(value, false);
    default: return target + " " + assignmentOperator(op) + " (" + compileExpression(value, false) + ")";
    }
}

} // namespace vesk
