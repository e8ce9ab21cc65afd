/*
 * Reports components whose names would clash with the generated JavaScript. The check walks the
 * program's top-level statements and looks each component name up in a table that maps a reserved
 * name to the reason it is refused. A hit becomes a VW0002 error carrying that reason, placed at
 * the name itself when the source text allows it and at the keyword otherwise.
 */
#include "web/ComponentNames.h"

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"

#include <string_view>
#include <unordered_map>

namespace vesk {

namespace {

// Built on the first call and kept until the program ends. Keys and reasons are views of string
// literals, which live as long; an entry made from a temporary string would be left dangling.
const std::unordered_map<std::string_view, std::string_view>& reservedNames() {
    static const std::unordered_map<std::string_view, std::string_view> names = [] {
        std::unordered_map<std::string_view, std::string_view> table;
        table["vesk"] = "the generated script reaches the browser runtime through it";
        table["window"] = "the generated script reaches the page through it";
        table["VeskRouterApp"] = "the generated script gives it to the router of the routes";
        for (std::string_view name : {"browser", "API"})
            table[name] = "it names a helper of the browser runtime that component code calls";
        for (std::string_view name : {"e", "_args", "_props", "_idx", "undefined"})
            table[name] = "the compiled components bind or read it themselves";
        for (std::string_view name :
             {"await",  "break",    "case",       "catch",     "class",   "const",   "continue", "debugger",
              "default", "delete",  "do",         "else",      "enum",    "export",  "extends",  "false",
              "finally", "for",     "function",   "if",        "implements", "import", "in",     "instanceof",
              "interface", "let",   "new",        "null",      "package", "private", "protected", "public",
              "return",  "static",  "super",      "switch",    "this",    "throw",   "true",     "try",
              "typeof",  "var",     "void",       "while",     "with",    "yield",   "arguments", "eval"})
            table[name] = "JavaScript does not accept it as a function name";
        return table;
    }();
    return names;
}

// The name after the `component` keyword at `keyword`, when the text is at hand.
SourceLocation nameLocation(const SourceLocation& keyword, const std::string& name, const DiagnosticEngine& engine) {
    // Without the file's text the keyword's own location is returned, so the error still has a
    // place to point at.
    auto source = engine.sources.find(keyword.file.str());
    if (source == engine.sources.end()) return keyword;
    const std::string& text = source->second;
    size_t at = keyword.offset + keyword.length;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // Anything but spaces or tabs before the name, such as a line break, fails this match and
    // falls back to the keyword. The keyword must lie within the text, because compare throws for
    // a start past the end; a start right at the end is merely a mismatch.
    if (text.compare(at, name.size(), name) != 0) return keyword;
    SourceLocation location = keyword;
    // Only spaces and tabs were skipped, so the name is on the keyword's line and the column moves
    // as far as the offset. A 9-byte keyword at offset 40, column 1, followed by two spaces puts
    // the name at offset 51, column 12.
    location.column += at - keyword.offset;
    location.offset = at;
    location.length = name.size();
    return location;
}

} // namespace

void ComponentNames::check(const Program& program, DiagnosticEngine& engine) {
    for (const auto& statement : program.statements) {
        auto* component = dynamic_cast<const ComponentDeclStmt*>(statement.get());
        if (!component) continue;
        // The match is exact and case-sensitive: window is refused, while Window is not.
        auto reserved = reservedNames().find(component->name);
        if (reserved == reservedNames().end()) continue;
        engine.error("VW0002", "component name '" + component->name + "' cannot be used: " + std::string(reserved->second),
                     nameLocation(component->location, component->name, engine), {{"help", "rename the component"}});
    }
}

} // namespace vesk
