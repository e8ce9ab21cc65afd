/*
 * Turns a source text into two strings that a test can compare: the diagnostics and the shape of
 * the tree. expectParse builds a Parsed from the row's source; its constructor runs lexer and
 * parser at once, and errors() and tree() then only read what is stored. tree() hands the program
 * to TreeDump, which walks it through accept() and appends to one stream. A child that the parser
 * left out is usually printed as <null>, so rows can also describe trees built from broken input.
 */
#pragma once

// Renders a syntax tree as one compact line, so parser tests can state the expected shape
// of a tree as text: (+ a (* b c)), (let x int 5), {(call f 1); (return x)} ...

#include "frontend/Lexer.h"
#include "frontend/Parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace vesk::testing {

// Each visit writes its opening mark, sends its children through node() and then writes its
// closing mark, so the nesting of the text follows the nesting of the tree. The exact spacing
// matters, because tests compare the whole string.
class TreeDump : public ASTVisitor {
public:
    // Uses a new dumper for each call, so no text is left over from an earlier tree. A null node
    // is accepted and gives "<null>".
    static std::string of(ASTNode* node) {
        TreeDump dump;
        dump.node(node);
        return dump.out.str();
    }
    static std::string of(const std::shared_ptr<ASTNode>& node) { return of(node.get()); }
    static std::string of(const ExprPtr& node) { return of(static_cast<ASTNode*>(node.get())); }
    static std::string of(const StmtPtr& node) { return of(static_cast<ASTNode*>(node.get())); }

    void visit(LiteralExpr& n) override {
        // Quotes keep the string "5" apart from the number 5. The text is not escaped, so a
        // newline or quote in the literal appears as it is.
        if (n.kind == LiteralExpr::String) out << '"' << n.text << '"';
        else out << n.text;
    }
    void visit(IdentifierExpr& n) override { out << n.name; }
    void visit(BinaryExpr& n) override {
        out << '(' << tokenTypeSpelling(n.op) << ' ';
        node(n.left.get());
        out << ' ';
        node(n.right.get());
        out << ')';
    }
    void visit(UnaryExpr& n) override {
        // The std::string conversion gives both arms of the conditional one type.
        out << '(' << (n.op == TokenType::Not ? "not" : std::string(tokenTypeSpelling(n.op)));
        // Marks postfix use: an operator spelled ++ gives (++post x) after its operand and (++ x)
        // before it.
        if (!n.isPrefix) out << "post";
        out << ' ';
        node(n.operand.get());
        out << ')';
    }
    void visit(CallExpr& n) override {
        out << "(call ";
        node(n.callee.get());
        // No blank is written before the list, because list() puts one in front of each item; a
        // call without arguments is therefore (call f).
        list(n.arguments);
        out << ')';
    }
    void visit(MemberExpr& n) override {
        out << "(. ";
        node(n.object.get());
        out << ' ' << n.member << ')';
    }
    void visit(IndexExpr& n) override {
        out << "([] ";
        node(n.object.get());
        out << ' ';
        node(n.index.get());
        out << ')';
    }
    void visit(NewExpr& n) override {
        out << "(new " << n.className;
        list(n.arguments);
        out << ')';
    }
    void visit(ArrayLiteralExpr& n) override {
        out << "(array";
        list(n.elements);
        out << ')';
    }
    void visit(LambdaExpr& n) override {
        // Parameter and return types are printed as the node stores them, so a lambda written e ->
        // ... shows the defaults filled in by the parser: (fn [e:any] any {...}).
        out << (n.isAsync ? "(async-fn " : "(fn ");
        parameters(n.parameters);
        out << ' ' << n.returnType << ' ';
        node(n.body.get());
        out << ')';
    }
    void visit(AwaitExpr& n) override {
        out << "(await ";
        node(n.operand.get());
        out << ')';
    }
    void visit(TupleExpr& n) override {
        out << "(tuple";
        list(n.elements);
        out << ')';
    }
    void visit(RangeExpr& n) override {
        out << "(.. ";
        node(n.start.get());
        out << ' ';
        node(n.end.get());
        out << ')';
    }
    void visit(BlockStmt& n) override {
        out << '{';
        statements(n.statements);
        out << '}';
    }
    void visit(VarDeclStmt& n) override {
        out << "(let " << n.name << ' ' << n.typeName;
        // A missing initializer is left out instead of printed as <null>, so such a declaration
        // ends after its type: (let x int).
        if (n.initializer) {
            out << ' ';
            node(n.initializer.get());
        }
        out << ')';
    }
    void visit(DestructuringVarDeclStmt& n) override {
        out << "(let (";
        for (size_t i = 0; i < n.bindings.size(); ++i)
            out << (i ? " " : "") << n.bindings[i].name << ':' << n.bindings[i].typeName;
        out << ") ";
        node(n.initializer.get());
        out << ')';
    }
    void visit(AssignStmt& n) override {
        out << '(' << tokenTypeSpelling(n.op) << ' ';
        node(n.target.get());
        out << ' ';
        node(n.value.get());
        out << ')';
    }
    // Adds no mark of its own, so an expression statement looks the same as the bare expression
    // inside it.
    void visit(ExprStmt& n) override { node(n.expression.get()); }
    void visit(IfStmt& n) override {
        out << "(if ";
        node(n.condition.get());
        out << ' ';
        node(n.thenBranch.get());
        if (n.elseBranch) {
            out << " else ";
            node(n.elseBranch.get());
        }
        out << ')';
    }
    void visit(WhileStmt& n) override {
        out << "(while ";
        node(n.condition.get());
        out << ' ';
        node(n.body.get());
        out << ')';
    }
    void visit(DoWhileStmt& n) override {
        out << "(do ";
        node(n.body.get());
        out << " while ";
        node(n.condition.get());
        out << ')';
    }
    void visit(ForStmt& n) override {
        out << "(for ";
        // All three header parts are printed even when absent. An empty header gives (for <null>
        // <null> <null> {...}), which keeps each part at a fixed place.
        node(n.initializer.get());
        out << ' ';
        node(n.condition.get());
        out << ' ';
        node(n.increment.get());
        out << ' ';
        node(n.body.get());
        out << ')';
    }
    void visit(ForeachStmt& n) override {
        out << "(foreach " << n.variable << ' ';
        node(n.iterable.get());
        out << ' ';
        node(n.body.get());
        out << ')';
    }
    void visit(SwitchStmt& n) override {
        out << "(switch ";
        node(n.discriminant.get());
        for (SwitchCase& c : n.cases) {
            // A case without a value is the default branch; it keeps its place among the other
            // cases.
            out << (c.value ? " (case " : " (default");
            if (c.value) node(c.value.get());
            out << " {";
            statements(c.body);
            out << "})";
        }
        out << ')';
    }
    void visit(MatchStmt& n) override {
        out << "(match ";
        node(n.subject.get());
        for (MatchCase& c : n.cases) {
            out << " (case";
            list(c.patterns);
            // The wildcard mark comes after any patterns, since a case may carry both.
            if (c.isWildcard) out << " _";
            out << " {";
            statements(c.body);
            out << "})";
        }
        out << ')';
    }
    void visit(ReturnStmt& n) override {
        out << "(return";
        if (n.value) {
            out << ' ';
            node(n.value.get());
        }
        out << ')';
    }
    void visit(BreakStmt&) override { out << "(break)"; }
    void visit(ContinueStmt&) override { out << "(continue)"; }
    void visit(UseStmt& n) override {
        out << "(use";
        for (const std::string& module : n.modules) out << ' ' << module;
        out << ')';
    }
    void visit(ThrowStmt& n) override {
        out << "(throw";
        if (n.value) {
            out << ' ';
            node(n.value.get());
        }
        out << ')';
    }
    void visit(TryCatchStmt& n) override {
        out << "(try ";
        node(n.tryBlock.get());
        // An empty catch type leaves a bare colon, and absent blocks print as <null>: a try
        // without a catch block but with an empty finally can read (try {} catch error: <null>
        // finally {}).
        out << " catch " << n.catchVariable << ':' << n.catchType << ' ';
        node(n.catchBlock.get());
        out << " finally ";
        node(n.finallyBlock.get());
        out << ')';
    }
    void visit(FunctionDeclStmt& n) override {
        out << '(' << (n.isTest ? "test-" : "") << (n.isAsync ? "async-" : "") << "function " << n.name << ' ';
        parameters(n.parameters);
        out << ' ' << n.returnType << ' ';
        node(n.body.get());
        out << ')';
    }
    void visit(ClassDeclStmt& n) override {
        out << "(class " << n.name;
        // Fields come before methods whatever their order in the source, because the node keeps
        // them in two lists.
        for (auto& field : n.fields) {
            out << ' ';
            node(field.get());
        }
        for (auto& method : n.methods) {
            out << ' ';
            node(method.get());
        }
        out << ')';
    }
    void visit(Program& n) override { statements(n.statements); }
    void visit(ComponentDeclStmt& n) override {
        out << "(component " << n.name << " (";
        for (size_t i = 0; i < n.parameters.size(); ++i) {
            out << (i ? " " : "") << n.parameters[i].name << ':' << n.parameters[i].typeName;
            // propDefaults runs parallel to parameters and is read with the same index, so it
            // needs an entry for every parameter, with a null expression where there is no
            // default.
            if (n.propDefaults[i].second) {
                out << '=';
                node(n.propDefaults[i].second.get());
            }
        }
        out << ") {";
        statements(n.body);
        out << "})";
    }
    void visit(WebElementStmt& n) override {
        out << '<' << n.tag;
        for (WebAttribute& a : n.attributes) {
            out << ' ' << a.name;
            // A boolean attribute shows its name only. This test must come first, as such an
            // attribute also holds a value text that would otherwise be printed.
            if (a.isBoolean) continue;
            out << '=';
            if (a.isExpression) {
                out << '{';
                node(a.expression.get());
                out << '}';
            } else {
                out << '"' << a.value << '"';
            }
        }
        // Braces appear only when there are children, so the dump does not tell an empty block
        // from no block.
        if (!n.children.empty()) {
            out << " {";
            statements(n.children);
            out << '}';
        }
        out << '>';
    }
    void visit(WebTextStmt& n) override {
        out << "(text";
        for (WebTextPart& part : n.parts) {
            out << ' ';
            // Braces mark an expression and single quotes a literal, so text that merely contains
            // braces stays distinct: '{b}' against {b}.
            if (part.isExpression) {
                out << '{';
                node(part.expression.get());
                out << '}';
            } else {
                out << '\'' << part.text << '\'';
            }
        }
        out << ')';
    }
    void visit(WebStateDeclStmt& n) override {
        out << "(state " << n.name << ' ' << n.typeName << ' ';
        node(n.initializer.get());
        out << ')';
    }
    void visit(WebEffectStmt& n) override {
        // "when" separates an effect with an empty dependency list from one that has no list at
        // all. The cleanup statements are not printed; a test has to read that field itself.
        out << "(effect" << (n.isWhen ? " when" : "") << " [";
        for (size_t i = 0; i < n.dependencies.size(); ++i) out << (i ? " " : "") << n.dependencies[i];
        out << "] {";
        statements(n.body);
        out << "})";
    }
    void visit(WebStyleDeclStmt& n) override {
        // The blank depends on the name, so an unnamed style gives (style ...) without a double
        // space. rawCss is not part of the dump.
        out << '(' << (n.isGlobal ? "global-style" : "style") << (n.name.empty() ? "" : " ") << n.name;
        for (WebStyleRule& rule : n.rules) styleRule(rule);
        out << ')';
    }
    void visit(WebRouteStmt& n) override {
        out << "(route \"" << n.path << "\" ";
        node(n.target.get());
        out << " {";
        statements(n.body);
        out << "})";
    }
    void visit(WebJsBlockStmt& n) override { out << "(js " << n.code << ')'; }

private:
    // The one place that deals with null children. Visits can pass on a pointer without a check
    // unless they want to leave the part out.
    void node(ASTNode* n) {
        if (n) n->accept(*this);
        else out << "<null>";
    }
    // Writes a blank before each item, unlike statements(), which writes its separator between
    // items.
    void list(const ExprList& items) {
        for (const ExprPtr& item : items) {
            out << ' ';
            node(item.get());
        }
    }
    void statements(const StmtList& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out << "; ";
            node(items[i].get());
        }
    }
    void parameters(const std::vector<Parameter>& items) {
        out << '[';
        for (size_t i = 0; i < items.size(); ++i) out << (i ? " " : "") << items[i].name << ':' << items[i].typeName;
        out << ']';
    }
    // Properties are printed before nested rules, whatever their order in the source. Nested rules
    // recurse inside the parent's parentheses: (.card margin=8 (hover!pseudo color=red)).
    void styleRule(const WebStyleRule& rule) {
        out << " (" << rule.selector << (rule.isPseudo ? "!pseudo" : "") << (rule.isMedia ? "!media" : "");
        for (const auto& [name, value] : rule.properties) out << ' ' << name << '=' << value;
        for (const WebStyleRule& nested : rule.nested) styleRule(nested);
        out << ')';
    }

    std::ostringstream out;
};

// Lexes and parses a source text with a fresh engine.
struct Parsed {
    // Shared by lexer and parser, so the diagnostics of both end up in one list, and kept as a
    // member so they can be read after the constructor has ended.
    DiagnosticEngine engine;
    std::shared_ptr<Program> program;

    explicit Parsed(const std::string& source, bool webMode = false) {
        Lexer lexer(source, FilePath("test.vesk"), engine);
        Parser parser(lexer.tokenize(), engine);
        // Has to be set before parseProgram(). The tokens have already been made by then, so the
        // mode affects the parser and not the lexer.
        parser.webMode = webMode;
        program = parser.parseProgram();
    }

    std::string tree() const { return TreeDump::of(std::static_pointer_cast<ASTNode>(program)); }

    // "E1002@1:5 E0005@2:1": every diagnostic as code and position.
    std::string errors() const {
        std::string text;
        for (const Diagnostic& d : engine.diagnostics) {
            if (!text.empty()) text += ' ';
            text += d.code + "@" + std::to_string(d.location.line) + ":" + std::to_string(d.location.column);
        }
        return text;
    }

    // The messages, one per line.
    std::string messages() const {
        std::string text;
        for (const Diagnostic& d : engine.diagnostics) text += d.code + " " + d.message + "\n";
        return text;
    }

    // Gives null for an empty program, so callers should check the result, or the cast they make
    // from it, before using it.
    StmtPtr first() const { return program->statements.empty() ? nullptr : program->statements.front(); }
};

// One row of a parser table: the source, its diagnostics as errors() prints them, and the tree.
struct ParseCase {
    const char* source;
    const char* errors;
    const char* tree;
};

// GoogleTest finds this function by argument-dependent lookup and names a failing row by its
// source; without it the struct would be shown as raw bytes.
inline void PrintTo(const ParseCase& row, std::ostream* out) { *out << '"' << row.source << '"'; }

// Checks one row; `webMode` as the web project compiler sets it.
inline void expectParse(const ParseCase& row, bool webMode = false) {
    Parsed parsed(row.source, webMode);
    // errors() holds codes and positions only, so the full messages are added to the failure text.
    // Both checks are EXPECTs, so a row with wrong diagnostics still reports its tree.
    EXPECT_EQ(parsed.errors(), row.errors) << row.source << "\n" << parsed.messages();
    EXPECT_EQ(parsed.tree(), row.tree) << row.source;
}

} // namespace vesk::testing
