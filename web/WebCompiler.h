#pragma once

#include "frontend/TokenType.h"
#include "web/WebCompilationResult.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vesk {

class DiagnosticEngine;
class Program;
class Statement;
class Expression;
class ComponentDeclStmt;
class WebElementStmt;
class WebTextStmt;
class WebRouteStmt;
class WebStyleDeclStmt;
struct WebAttribute;

// Turns one parsed web program into a page, a stylesheet and a script that begins with the
// browser runtime. A pure text producer: it records no diagnostic and cannot fail; constructs
// without a translation are dropped.
class WebCompiler {
public:
    explicit WebCompiler(DiagnosticEngine& diagnostics);

    WebCompilationResult compile(const Program& program, const std::string& entryName);

    std::string generateHTML(const std::string& title, const std::string& cssHref, const std::string& jsSrc);
    std::string generateCSS();
    std::string generateJS(const std::string& entryName);
    std::string getMicroRuntime();

    // Components, elements, attributes and texts (ComponentTranslation.cpp).
    std::string compileComponent(const ComponentDeclStmt& component);
    std::string compileWebElement(const WebElementStmt& element, int depth);
    std::string compileAttribute(const WebAttribute& attribute);
    std::string compileComponentProp(const WebAttribute& attribute);
    std::string compileTextStmt(const WebTextStmt& text, bool asGetter);

    // Statements and expressions inside components (StatementTranslation.cpp, ExpressionTranslation.cpp).
    std::string compileStatement(const std::shared_ptr<Statement>& statement, int depth, bool inRender);
    std::string compileExpression(const std::shared_ptr<Expression>& expression, bool inRender);
    std::string compileStateUpdate(const std::string& name, TokenType op, const std::shared_ptr<Expression>& value);

private:
    std::string routeValue(const WebRouteStmt& route);
    void emitStatement(std::string& out, const std::shared_ptr<Statement>& statement, int depth, bool inRender);
    void emitWebElement(std::string& out, const WebElementStmt& element, int depth);
    void emitOrNull(std::string& out, const std::shared_ptr<Statement>& statement);
    void emitRenderBlock(std::string& out, const std::vector<std::shared_ptr<Statement>>& statements, int depth);
    std::string lambdaBody(const std::shared_ptr<Statement>& body, bool inRender);

    DiagnosticEngine& diagnostics;
    std::string currentComponent;
    std::unordered_set<std::string> stateNames;
    // The parameters of the component being translated. Code that runs after the component is
    // made (render getters, handlers, effects, functions) reads them through the component's
    // live props object, so it follows the parent's state; code that runs while it is made
    // (state initializers, top-level statements) reads the values it was made with. Names bound
    // inside the component (lets, loop variables, function and lambda parameters) hide them.
    std::unordered_set<std::string> propNames;
    std::vector<std::string> boundNames;
    bool propsAsValues = false;
    std::string nameRead(const std::string& name) const;
    struct NameScope;
    std::vector<std::string> componentNames;
    std::vector<std::shared_ptr<ComponentDeclStmt>> components;
    std::vector<std::shared_ptr<WebRouteStmt>> routes;
    std::vector<std::shared_ptr<WebStyleDeclStmt>> styles;
};

} // namespace vesk
