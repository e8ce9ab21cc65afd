/*
 * Builds the completion list for a cursor position, either from fixed word tables or from the type
 * checker's view of the document. The text before the cursor decides the path: without an
 * identifier and a dot, the general tables are joined in one array. With one, a fresh analysis
 * looks the identifier up and lists its class members, and a table picked by the identifier's
 * spelling steps in only if that gave nothing. Each entry, whatever its source, becomes a JSON
 * object through the same helper.
 */
#include "editor/lsp/Completion.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "checker/ClassType.h"
#include "checker/Symbol.h"
#include "editor/lsp/DocumentAnalysis.h"
#include "editor/lsp/TextPositions.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

namespace {

// CompletionItemKind values of the protocol.
enum ItemKind { Method = 2, Field = 5, Class = 7, Module = 9, Property = 10, Keyword = 14 };

// A view of one word array with the kind and detail that its entries share. It owns nothing, so
// the arrays behind it must have static lifetime, and copying or returning it by value is cheap.
struct Table {
    const char* const* entries;
    size_t size;
    ItemKind kind;
    const char* detail;
};

// N is deduced from the array itself, so a word added to an array is counted without a size to
// keep in step.
template <size_t N>
constexpr Table table(const char* const (&entries)[N], ItemKind kind, const char* detail) {
    return Table{entries, N, kind, detail};
}

constexpr const char* KEYWORDS[] = {
    "let", "function", "Class", "new", "if", "else", "while", "do", "for", "foreach", "switch", "case",
    "default", "return", "break", "continue", "use", "assert", "print", "println", "input", "try", "catch",
    "finally", "throw", "async", "await", "component", "state", "effect", "style", "route", "global", "js",
    "when", "cleanup"};
constexpr const char* TYPES[] = {
    "int", "float", "string", "Boolean", "void", "any", "List", "Regex", "RegexMatch", "DateTime",
    "TimeSpan", "Database", "DataFrame", "Tensor", "Vector", "Matrix", "Error", "Future", "CancellationToken",
    "MouseEvent", "KeyboardEvent", "InputEvent", "SubmitEvent", "FocusEvent", "HTMLElement",
    "HTMLInputElement", "Component", "Route"};
constexpr const char* STDLIBS[] = {
    "database", "csv", "dataframe", "tensor", "statistics", "algebra", "vector", "crypto", "regex", "datetime",
    "encoding", "http", "net", "url", "os", "process", "time", "filesystem", "math", "veui", "Web"};
constexpr const char* WEB_ELEMENTS[] = {
    "div", "span", "p", "h1", "h2", "h3", "h4", "h5", "h6", "button", "input", "form", "textarea", "select",
    "option", "a", "img", "ul", "ol", "li", "table", "thead", "tbody", "tr", "th", "td", "section",
    "article", "header", "footer", "nav", "main", "aside", "label"};
constexpr const char* WEB_ATTRS[] = {
    "class", "id", "type", "placeholder", "value", "disabled", "src", "href", "alt", "name", "checked",
    "onClick", "onChange", "onInput", "onSubmit", "onKeyDown", "onKeyUp", "onFocus", "onBlur",
    "onMouseEnter", "onMouseLeave"};
constexpr const char* CSS_PROPS[] = {
    "color", "background", "backgroundColor", "fontSize", "fontWeight", "padding", "margin", "border",
    "borderRadius", "display", "flexDirection", "alignItems", "justifyContent", "gap", "width", "height",
    "maxWidth", "maxHeight", "boxShadow", "cursor", "opacity", "transition"};

constexpr const char* BROWSER_PROPS[] = {"location", "storage", "history", "alert", "prompt",
                                        "confirm",  "title",   "url",     "origin"};
constexpr const char* STORAGE_PROPS[] = {"getItem", "setItem", "removeItem", "clear", "length", "key"};
constexpr const char* API_PROPS[] = {"get", "post", "put", "del", "fetch"};
constexpr const char* EVENT_PROPS[] = {"value", "target", "preventDefault", "stopPropagation",
                                      "key",   "clientX", "clientY"};
constexpr const char* COMMON_PROPS[] = {"size",     "length",  "push",    "pop",         "clear",
                                       "substring", "contains", "replace", "trim",        "toUpper",
                                       "toUpperCase", "toLower", "toLowerCase"};

// The order here is the order of the answer. Words are not made unique across tables: "input" is
// offered twice, once as a keyword and once as a web element.
constexpr Table GENERAL_LIST[] = {
    table(KEYWORDS, Keyword, "keyword"),           table(TYPES, Class, "type"),
    table(STDLIBS, Module, "module"),              table(WEB_ELEMENTS, Property, "web element"),
    table(WEB_ATTRS, Field, "web attribute/event"), table(CSS_PROPS, Property, "css property")};

JsonValue item(std::string label, ItemKind kind, std::string detail) {
    return makeObject({{"label", makeStringVal(std::move(label))},
                       {"kind", makeNumber(kind)},
                       {"detail", makeStringVal(std::move(detail))}});
}

void appendTable(JsonValue& items, const Table& t) {
    for (size_t i = 0; i < t.size; ++i)
        items.arrayValue.push_back(item(t.entries[i], t.kind, t.detail));
}

// Matches the exact spelling only: "API" gets the request methods, while "api" falls through to
// the common methods, as does every other name.
Table fallbackTable(const std::string& identifier) {
    if (identifier == "browser")
        return table(BROWSER_PROPS, Field, "browser property");
    if (identifier == "localStorage" || identifier == "sessionStorage")
        return table(STORAGE_PROPS, Method, "storage method");
    if (identifier == "API")
        return table(API_PROPS, Method, "API method");
    if (identifier == "event")
        return table(EVENT_PROPS, Field, "event property");
    return table(COMMON_PROPS, Method, "method");
}

// The members of the identifier's class type, fields before methods.
void appendClassMembers(JsonValue& items, const std::string& text, const std::string& uri,
                        const std::string& identifier) {
    DocumentAnalysis analysis(text, uri);
    // Only global names are found, so a name that is not global ends here and leaves `items`
    // untouched, which makes the caller use the fallback table.
    Symbol* symbol = analysis.lookupGlobal(identifier);
    if (!symbol)
        return;
    // A symbol of any other type, or without a type, gives null here and adds nothing.
    auto classType = std::dynamic_pointer_cast<ClassType>(symbol->type);
    if (!classType)
        return;
    // Read while the analysis lives: the class tables are emptied with the global scope.
    // Sorted by name within fields and within methods, so that answers do not depend on hashing.
    auto appendSorted = [&](const auto& members, ItemKind kind, const char* untyped) {
        // Pairs compare by name first. The strings are copies, so moving them into the items below
        // leaves the class type unchanged.
        std::vector<std::pair<std::string, std::string>> sorted;
        for (const auto& [name, type] : members)
            sorted.emplace_back(name, type ? type->toString() : untyped);
        std::sort(sorted.begin(), sorted.end());
        for (auto& [name, detail] : sorted)
            items.arrayValue.push_back(item(std::move(name), kind, std::move(detail)));
    };
    // Two separate calls keep fields ahead of methods, since sorting happens within each call. The
    // last argument is the detail shown for a member whose type is null.
    appendSorted(classType->fields, Field, "any");
    appendSorted(classType->methods, Method, "() -> void");
}

} // namespace

JsonValue completionItems(const std::string& text, const std::string& uri, int line, int character) {
    JsonValue items = JsonValue::makeArray({});
    std::string identifier = getIdentifierBeforeDot(text, line, character);
    if (identifier.empty()) {
        // The sizes of the six general tables: 36 + 28 + 21 + 34 + 21 + 22 = 162. It only saves
        // reallocations; a stale number would not change the answer.
        items.arrayValue.reserve(162);
        for (const Table& t : GENERAL_LIST)
            appendTable(items, t);
        return items;
    }
    // Real members win over the tables: a global named "event" whose class has members lists
    // those, not the event properties. An unknown name, a type that is not a class and a class
    // without members all leave the array empty and reach the fallback.
    appendClassMembers(items, text, uri, identifier);
    if (items.arrayValue.empty())
        appendTable(items, fallbackTable(identifier));
    return items;
}

} // namespace vesk::lsp
