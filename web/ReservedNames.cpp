/*
 * Finds names in a parsed program that the generated JavaScript could not use, and reports each as
 * an error at the name itself. The check visits the top-level components and routes and walks down
 * through their statements and expressions. Wherever a name is bound, it is looked up in a fixed
 * table, and a hit is placed in the source text by searching the declaration's line. Nothing is
 * renamed or changed: the only result is what the engine records.
 */
#include "web/ReservedNames.h"

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"

#include <string_view>
#include <unordered_map>

namespace vesk {

namespace {

// Why a name is refused, and whether only as a component's name: the helpers of the runtime
// and the router may be shadowed inside a component (its code means its own name there), but
// a component's name is seen by every other component.
struct Reservation {
    // Ends the message after "cannot be used: ", so it must read on from there.
    std::string_view reason;
    // True lets the name pass for parameters, states, loop variables, locals and functions: a
    // state called `browser` is accepted, a component called `browser` is refused.
    bool componentsOnly = false;
};

const std::unordered_map<std::string_view, Reservation>& reservedNames() {
    // Built on the first call and kept for the life of the process. The string_view keys and
    // reasons point at string literals, which live as long; a key made from a temporary string
    // would dangle.
    static const std::unordered_map<std::string_view, Reservation> names = [] {
        std::unordered_map<std::string_view, Reservation> table;
        table["vesk"] = {"the generated script reaches the browser runtime through it"};
        table["window"] = {"the generated script reaches the page through it"};
        table["VeskRouterApp"] = {"the generated script gives it to the router of the routes", true};
        for (std::string_view name : {"browser", "API"})
            table[name] = {"it names a helper of the browser runtime that component code calls", true};
        table["e"] = {"the compiled components bind or read it themselves", true};
        for (std::string_view name : {"_args", "_props", "_idx", "undefined"})
            table[name] = {"the compiled components bind or read it themselves"};
        table["__proto__"] = {"as a key of the state or properties object it would set the object's prototype"};
        for (std::string_view name :
             {"await",  "break",    "case",       "catch",     "class",   "const",   "continue", "debugger",
              "default", "delete",  "do",         "else",      "enum",    "export",  "extends",  "false",
              "finally", "for",     "function",   "if",        "implements", "import", "in",     "instanceof",
              "interface", "let",   "new",        "null",      "package", "private", "protected", "public",
              "return",  "static",  "super",      "switch",    "this",    "throw",   "true",     "try",
              "typeof",  "var",     "void",       "while",     "with",    "yield",   "arguments", "eval"})
            table[name] = {"JavaScript does not accept it as a name"};
        return table;
    }();
    return names;
}

// Bytes from 0x80 up count as part of a name, so a match next to a UTF-8 letter is not taken for a
// whole word.
bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The first whole-word `name` on the line of `from`, at or after it (a declaration's location
// is its keyword: the name follows on the same line); `from` itself when the text is not at
// hand or the name is not found there.
SourceLocation nameLocation(const SourceLocation& from, const std::string& name, const DiagnosticEngine& engine) {
    // The text comes from the engine's own sources, which ProjectParser fills under the same path
    // the tokens carry. The empty name is turned away here because find would match it at every
    // position.
    auto source = engine.sources.find(from.file.str());
    if (source == engine.sources.end() || name.empty()) return from;
    const std::string& text = source->second;
    size_t lineEnd = text.find('\n', from.offset);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    // For `component e:` the search for `e` first hits offset 6, inside the keyword, and is
    // rejected because both neighbours are name bytes. The next hit, at offset 10, stands between
    // a space and a colon and is taken: the column grows by 10 and the length becomes 1. A match
    // must end by the line's end, so a later line is never marked.
    for (size_t at = text.find(name, from.offset); at != std::string::npos && at + name.size() <= lineEnd;
         at = text.find(name, at + 1)) {
        bool starts = at == 0 || !isNameByte(text[at - 1]);
        bool ends = at + name.size() >= text.size() || !isNameByte(text[at + name.size()]);
        if (!starts || !ends) continue;
        SourceLocation location = from;
        location.column += at - from.offset;
        location.offset = at;
        location.length = name.size();
        return location;
    }
    return from;
}

// Walks what the web compiler translates and refuses every reserved name bound there.
class NameCheck {
public:
    explicit NameCheck(DiagnosticEngine& engine) : engine(engine) {}

    // Parameters are checked by name, while of the defaults only the values are walked, since a
    // lambda in a default can bind names as well.
    void component(const ComponentDeclStmt& component) {
        refuse(component.name, component.location, true);
        for (const Parameter& parameter : component.parameters) refuse(parameter.name, parameter.location, false);
        for (const auto& [name, value] : component.propDefaults) expression(value.get());
        statements(component.body);
    }

    // A route binds no name that is checked here, but its target and body can hold lambdas and
    // declarations that do.
    void route(const WebRouteStmt& route) {
        expression(route.target.get());
        statements(route.body);
    }

private:
    DiagnosticEngine& engine;

    // `near` is the location of the declaration, used as the starting point for finding the name.
    // A name that is not in the table, or is reserved for components only and bound by something
    // else, returns without a report.
    void refuse(const std::string& name, const SourceLocation& near, bool isComponent) {
        auto reserved = reservedNames().find(name);
        if (reserved == reservedNames().end() || (reserved->second.componentsOnly && !isComponent)) return;
        std::string reason(reserved->second.reason);
        if (isComponent)
            engine.error("VW0002", "component name '" + name + "' cannot be used: " + reason,
                         nameLocation(near, name, engine), {{"help", "rename the component"}});
        else
            engine.error("VW0002", "name '" + name + "' cannot be used: " + reason, nameLocation(near, name, engine),
                         {{"help", "rename it"}});
    }

    void statements(const StmtList& list) {
        for (const auto& item : list) statement(item.get());
    }

    // Each branch handles one kind of node and returns. A kind without a branch is passed over
    // silently, so a new statement that binds a name or holds other nodes needs a branch here, or
    // names inside it go unchecked. Null is accepted, which lets callers pass optional parts such
    // as a missing else branch straight in.
    void statement(const Statement* node) {
        if (!node) return;
        if (auto* block = dynamic_cast<const BlockStmt*>(node)) return statements(block->statements);
        if (auto* declaration = dynamic_cast<const VarDeclStmt*>(node)) {
            refuse(declaration->name, declaration->location, false);
            return expression(declaration->initializer.get());
        }
        if (auto* state = dynamic_cast<const WebStateDeclStmt*>(node)) {
            refuse(state->name, state->location, false);
            return expression(state->initializer.get());
        }
        // The function's own name is checked like a local variable's, then its parameters, then
        // its body.
        if (auto* function = dynamic_cast<const FunctionDeclStmt*>(node)) {
            refuse(function->name, function->location, false);
            for (const Parameter& parameter : function->parameters) refuse(parameter.name, parameter.location, false);
            return statement(function->body.get());
        }
        if (auto* loop = dynamic_cast<const ForeachStmt*>(node)) {
            refuse(loop->variable, loop->location, false);
            expression(loop->iterable.get());
            return statement(loop->body.get());
        }
        if (auto* conditional = dynamic_cast<const IfStmt*>(node)) {
            expression(conditional->condition.get());
            statement(conditional->thenBranch.get());
            return statement(conditional->elseBranch.get());
        }
        // An assignment binds nothing, so the target is only walked as an expression, for instance
        // for a lambda inside an index.
        if (auto* assignment = dynamic_cast<const AssignStmt*>(node)) {
            expression(assignment->target.get());
            return expression(assignment->value.get());
        }
        if (auto* expressionStatement = dynamic_cast<const ExprStmt*>(node))
            return expression(expressionStatement->expression.get());
        if (auto* result = dynamic_cast<const ReturnStmt*>(node)) return expression(result->value.get());
        // The cleanup statements are walked too, as they can declare names just like the body.
        if (auto* effect = dynamic_cast<const WebEffectStmt*>(node)) {
            statements(effect->body);
            return statements(effect->cleanup);
        }
        if (auto* element = dynamic_cast<const WebElementStmt*>(node)) {
            for (const WebAttribute& attribute : element->attributes) expression(attribute.expression.get());
            return statements(element->children);
        }
        if (auto* text = dynamic_cast<const WebTextStmt*>(node)) {
            for (const WebTextPart& part : text->parts) expression(part.expression.get());
        }
    }

    // Expressions matter only because a lambda may sit anywhere inside them: its parameters are
    // bound names and its body leads back into `statement`. The other branches just pass the walk
    // on to their operands. Reading a reserved name is not refused, nor is a member name after a
    // dot.
    void expression(const Expression* node) {
        if (!node) return;
        if (auto* lambda = dynamic_cast<const LambdaExpr*>(node)) {
            for (const Parameter& parameter : lambda->parameters) refuse(parameter.name, parameter.location, false);
            return statement(lambda->body.get());
        }
        if (auto* binary = dynamic_cast<const BinaryExpr*>(node)) {
            expression(binary->left.get());
            return expression(binary->right.get());
        }
        if (auto* unary = dynamic_cast<const UnaryExpr*>(node)) return expression(unary->operand.get());
        if (auto* call = dynamic_cast<const CallExpr*>(node)) {
            expression(call->callee.get());
            for (const auto& argument : call->arguments) expression(argument.get());
            return;
        }
        if (auto* member = dynamic_cast<const MemberExpr*>(node)) return expression(member->object.get());
        if (auto* index = dynamic_cast<const IndexExpr*>(node)) {
            expression(index->object.get());
            return expression(index->index.get());
        }
        if (auto* array = dynamic_cast<const ArrayLiteralExpr*>(node))
            for (const auto& element : array->elements) expression(element.get());
    }
};

} // namespace

// Other top-level statements are skipped.
void ReservedNames::check(const Program& program, DiagnosticEngine& engine) {
    NameCheck check(engine);
    for (const auto& statement : program.statements) {
        if (auto* component = dynamic_cast<const ComponentDeclStmt*>(statement.get())) check.component(*component);
        else if (auto* route = dynamic_cast<const WebRouteStmt*>(statement.get())) check.route(*route);
    }
}

} // namespace vesk
