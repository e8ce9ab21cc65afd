/*
 * Constructs the web-component syntax nodes and takes them apart without deep recursion.
 * Constructors take their arguments by value and move them into the node, so a caller that moves
 * its arguments in hands over the subtrees without copying them. A node that owns child nodes
 * opens a TreeTeardown in its destructor and passes it the child pointers, which leaves empty
 * pointers for the member destruction that follows. Nodes that hold only text and plain rules have
 * nothing to pass on.
 */
#include "frontend/ast/WebNodes.h"

#include "frontend/ast/TreeTeardown.h"

namespace vesk {

ComponentDeclStmt::ComponentDeclStmt(std::string name, std::vector<Parameter> parameters,
                                     std::vector<std::pair<std::string, ExprPtr>> propDefaults, StmtList body,
                                     SourceLocation location)
    : Statement(location), name(std::move(name)), parameters(std::move(parameters)),
      propDefaults(std::move(propDefaults)), body(std::move(body)) {}
ComponentDeclStmt::~ComponentDeclStmt() {
    TreeTeardown teardown;
    // The default expressions sit inside pairs, which neither release overload accepts whole, so
    // they are handed over one at a time. A parameter without a default has a null pointer here,
    // and release skips it.
    for (auto& entry : propDefaults) teardown.release(entry.second);
    teardown.release(body);
}

bool WebAttribute::isEventHandlerName(const std::string& name) {
    // The size test comes first because name[2] is read. "onClick" passes; "on", "once" and
    // "onclick" do not.
    return name.size() >= 3 && name[0] == 'o' && name[1] == 'n' && name[2] >= 'A' && name[2] <= 'Z';
}

WebAttribute::WebAttribute(std::string name, std::string value, SourceLocation location)
    : name(std::move(name)), value(std::move(value)), location(location) {
    // The parameter of the same name has been moved from by now, so the test must read the member
    // through this->.
    isEventHandler = isEventHandlerName(this->name);
}

WebAttribute::WebAttribute(std::string name, ExprPtr expression, SourceLocation location)
    : name(std::move(name)), expression(std::move(expression)), isExpression(true), location(location) {
    isEventHandler = isEventHandlerName(this->name);
}

WebAttribute::WebAttribute(std::string name, bool value, SourceLocation location)
    : name(std::move(name)), value(value ? "true" : "false"), isBoolean(true), location(location) {
    isEventHandler = isEventHandlerName(this->name);
}

WebElementStmt::WebElementStmt(std::string tag, std::vector<WebAttribute> attributes, StmtList children,
                               bool isComponent, SourceLocation location)
    : Statement(location), tag(std::move(tag)), attributes(std::move(attributes)), children(std::move(children)),
      isComponent(isComponent) {}
WebElementStmt::~WebElementStmt() {
    TreeTeardown teardown;
    // Attributes have no teardown of their own, so the element reaches into each one for its
    // expression.
    for (WebAttribute& attribute : attributes) teardown.release(attribute.expression);
    teardown.release(children);
}

WebTextStmt::WebTextStmt(std::vector<WebTextPart> parts, SourceLocation location)
    : Statement(location), parts(std::move(parts)) {}
WebTextStmt::~WebTextStmt() {
    TreeTeardown teardown;
    // Literal parts normally carry no expression, and release ignores a null pointer.
    for (WebTextPart& part : parts) teardown.release(part.expression);
}

WebStateDeclStmt::WebStateDeclStmt(std::string name, std::string typeName, ExprPtr initializer,
                                   SourceLocation location)
    : Statement(location), name(std::move(name)), typeName(std::move(typeName)), initializer(std::move(initializer)) {}
WebStateDeclStmt::~WebStateDeclStmt() {
    TreeTeardown teardown;
    teardown.release(initializer);
}

WebEffectStmt::WebEffectStmt(std::vector<std::string> dependencies, bool isWhen, StmtList body, StmtList cleanup,
                             SourceLocation location)
    : Statement(location), dependencies(std::move(dependencies)), isWhen(isWhen), body(std::move(body)),
      cleanup(std::move(cleanup)) {}
WebEffectStmt::~WebEffectStmt() {
    TreeTeardown teardown;
    // The work list is emptied from its back, so the cleanup statements are released before the
    // body.
    teardown.release(body);
    teardown.release(cleanup);
}

WebStyleDeclStmt::WebStyleDeclStmt(std::string name, bool isGlobal, std::vector<WebStyleRule> rules,
                                   std::string rawCss, SourceLocation location)
    : Statement(location), name(std::move(name)), isGlobal(isGlobal), rules(std::move(rules)),
      rawCss(std::move(rawCss)) {}
WebStyleDeclStmt::~WebStyleDeclStmt() = default;

WebRouteStmt::WebRouteStmt(std::string path, ExprPtr target, StmtList body, SourceLocation location)
    : Statement(location), path(std::move(path)), target(std::move(target)), body(std::move(body)) {}
WebRouteStmt::~WebRouteStmt() {
    TreeTeardown teardown;
    teardown.release(target);
    teardown.release(body);
}

WebJsBlockStmt::WebJsBlockStmt(std::string code, SourceLocation location)
    : Statement(location), code(std::move(code)) {}
WebJsBlockStmt::~WebJsBlockStmt() = default;

} // namespace vesk
