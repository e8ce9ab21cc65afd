#pragma once

#include "frontend/ast/ASTNode.h"
#include "frontend/ast/ASTVisitor.h"
#include "frontend/ast/Expressions.h"
#include "frontend/ast/Parameter.h"
#include "frontend/ast/Statements.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

// Nodes of the web-component language. Only the web compiler reads them; the checker
// and the interpreter leave them alone.

class ComponentDeclStmt : public Statement {
public:
    std::string name;
    std::vector<Parameter> parameters; // typeName "string" when not annotated
    std::vector<std::pair<std::string, ExprPtr>> propDefaults; // one per parameter; null when none
    StmtList body;

    ComponentDeclStmt(std::string name, std::vector<Parameter> parameters,
                      std::vector<std::pair<std::string, ExprPtr>> propDefaults, StmtList body,
                      SourceLocation location);
    ~ComponentDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct WebAttribute {
    std::string name;
    std::string value;  // static text; "true"/"false" for a boolean attribute
    ExprPtr expression; // expression attributes only (may still be null: "{}")
    bool isExpression = false;
    bool isBoolean = false;
    bool isEventHandler = false; // "on" followed by an upper-case letter
    SourceLocation location;

    WebAttribute(std::string name, std::string value, SourceLocation location);
    WebAttribute(std::string name, ExprPtr expression, SourceLocation location);
    WebAttribute(std::string name, bool value, SourceLocation location);
    // Without these a string literal would pick the bool form and nullptr the char* one.
    WebAttribute(std::string name, const char* value, SourceLocation location)
        : WebAttribute(std::move(name), std::string(value), location) {}
    WebAttribute(std::string name, std::nullptr_t, SourceLocation location)
        : WebAttribute(std::move(name), ExprPtr(), location) {}

    static bool isEventHandlerName(const std::string& name);
};

class WebElementStmt : public Statement {
public:
    std::string tag;
    std::vector<WebAttribute> attributes;
    StmtList children;
    bool isComponent; // the tag starts with an upper-case letter

    WebElementStmt(std::string tag, std::vector<WebAttribute> attributes, StmtList children, bool isComponent,
                   SourceLocation location);
    ~WebElementStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct WebTextPart {
    bool isExpression = false;
    std::string text;   // literal parts
    ExprPtr expression; // expression parts

    WebTextPart() = default;
    WebTextPart(bool isExpression, std::string text, ExprPtr expression)
        : isExpression(isExpression), text(std::move(text)), expression(std::move(expression)) {}
};

class WebTextStmt : public Statement {
public:
    std::vector<WebTextPart> parts;

    WebTextStmt(std::vector<WebTextPart> parts, SourceLocation location);
    ~WebTextStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class WebStateDeclStmt : public Statement {
public:
    std::string name;
    std::string typeName; // "any" when not annotated
    ExprPtr initializer;

    WebStateDeclStmt(std::string name, std::string typeName, ExprPtr initializer, SourceLocation location);
    ~WebStateDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class WebEffectStmt : public Statement {
public:
    std::vector<std::string> dependencies;
    bool isWhen; // dependencies were written, in brackets or after "when"
    StmtList body;
    StmtList cleanup; // no syntax fills it yet

    WebEffectStmt(std::vector<std::string> dependencies, bool isWhen, StmtList body, StmtList cleanup,
                  SourceLocation location);
    ~WebEffectStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

struct WebStyleRule {
    std::string selector;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<WebStyleRule> nested;
    bool isMedia = false;  // "mobile", "tablet", "desktop"
    bool isPseudo = false; // "hover", "focus", "active"
};

class WebStyleDeclStmt : public Statement {
public:
    std::string name;
    bool isGlobal;
    std::vector<WebStyleRule> rules;
    std::string rawCss; // no syntax fills it yet

    WebStyleDeclStmt(std::string name, bool isGlobal, std::vector<WebStyleRule> rules, std::string rawCss,
                     SourceLocation location);
    ~WebStyleDeclStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class WebRouteStmt : public Statement {
public:
    std::string path;
    ExprPtr target; // the component shown; null when the block names none
    StmtList body;

    WebRouteStmt(std::string path, ExprPtr target, StmtList body, SourceLocation location);
    ~WebRouteStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

class WebJsBlockStmt : public Statement {
public:
    std::string code;

    WebJsBlockStmt(std::string code, SourceLocation location);
    ~WebJsBlockStmt() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

} // namespace vesk
