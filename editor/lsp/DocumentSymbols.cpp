/*
 * Builds the editor's outline of a document from its syntax tree alone, without type checking.
 * Top-level statements are visited in source order and matched by their exact node type;
 * functions, classes, variables, components and styles become symbols, and other statements are
 * passed over. Classes carry their methods as children, components their states.
 */
#include "editor/lsp/Navigation.h"
#include "editor/lsp/Ranges.h"
#include "editor/protocol/JsonFields.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "frontend/ast/AST.h"

#include <typeinfo>

namespace vesk::lsp {

using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

namespace {

// SymbolKind values of the protocol.
enum OutlineKind { Class = 5, Method = 6, Interface = 11, Function = 12, Variable = 13 };

// Every symbol sits on the empty range at the start of its declaration's line.
JsonValue outlineSymbol(std::string name, OutlineKind kind, const SourceLocation& location) {
    // Only the line is used. Column 0 is the same in every position encoding, so no converter is
    // needed here.
    int64_t line = toZeroBased(location.line);
    return makeObject({{"name", makeStringVal(std::move(name))},
                       {"kind", makeNumber(kind)},
                       {"range", makeRange(line, 0, line, 0)},
                       {"selectionRange", makeRange(line, 0, line, 0)}});
}

// Takes the symbol by value and appends to it, so it must not already have a "children" entry.
JsonValue withChildren(JsonValue symbol, JsonValue children) {
    symbol.objectValue.emplace_back("children", std::move(children));
    return symbol;
}

// Null unless the dynamic type is Node itself; a class derived from Node does not match, which
// dynamic_cast would accept. The equality is what makes the static_cast valid.
template <typename Node>
const Node* exactly(const Statement& statement) {
    return typeid(statement) == typeid(Node) ? static_cast<const Node*>(&statement) : nullptr;
}

} // namespace

JsonValue documentSymbols(const std::string& text, const std::string& uri) {
    JsonValue symbols = JsonValue::makeArray({});
    // Needed by the lexer and parser, but its diagnostics are dropped: syntax errors do not stop
    // the outline as long as a tree comes back.
    DiagnosticEngine engine;
    Lexer lexer(text, uri, engine);
    Parser parser(lexer.tokenize(), engine);
    std::shared_ptr<Program> program = parser.parseProgram();
    // Without a tree the answer is an empty array, not null.
    if (!program)
        return symbols;
    for (const auto& statement : program->statements) {
        if (!statement)
            continue;
        if (auto* function = exactly<FunctionDeclStmt>(*statement)) {
            symbols.arrayValue.push_back(outlineSymbol(function->name, Function, function->location));
        } else if (auto* classDecl = exactly<ClassDeclStmt>(*statement)) {
            // Attached even when it stays empty, so a class always has a "children" array.
            JsonValue methods = JsonValue::makeArray({});
            for (const auto& method : classDecl->methods)
                if (method)
                    methods.arrayValue.push_back(outlineSymbol(method->name, Method, method->location));
            symbols.arrayValue.push_back(
                withChildren(outlineSymbol(classDecl->name, Class, classDecl->location), std::move(methods)));
        } else if (auto* variable = exactly<VarDeclStmt>(*statement)) {
            symbols.arrayValue.push_back(outlineSymbol(variable->name, Variable, variable->location));
        } else if (auto* component = exactly<ComponentDeclStmt>(*statement)) {
            // Only states declared directly in the component's body are listed; a state inside
            // another member is not searched for.
            JsonValue states = JsonValue::makeArray({});
            for (const auto& member : component->body)
                if (member)
                    if (auto* state = exactly<WebStateDeclStmt>(*member))
                        states.arrayValue.push_back(outlineSymbol(state->name, Variable, state->location));
            symbols.arrayValue.push_back(
                withChildren(outlineSymbol(component->name, Class, component->location), std::move(states)));
        } else if (auto* style = exactly<WebStyleDeclStmt>(*statement)) {
            // The prefix sets styles apart by name: a style called "card" appears as "style card".
            symbols.arrayValue.push_back(outlineSymbol("style " + style->name, Interface, style->location));
        }
    }
    return symbols;
}

} // namespace vesk::lsp
