/*
 * Models a browser page for the type checker: event, element and storage types, the console,
 * browser and API objects and the navigate function. Each type is built from a list of fields and
 * methods, and the code then decides how a script may reach it: as a type name, as a symbol, as
 * both, or only through a field of another type. Types used inside others are made first, so
 * browser follows the location and storage types it holds.
 */
#include "checker/signatures/WebDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

#include <utility>
#include <vector>

namespace vesk {

namespace {

using TypePtr = std::shared_ptr<Type>;
using Member = std::pair<const char*, TypePtr>;

// An aggregate filled by nested braces, where the first list is fields and the second methods. A
// class with methods only must therefore start with an empty pair, and {} alone means a class
// without either.
struct ClassShape {
    std::vector<Member> fields;
    std::vector<Member> methods; // already function types
};

// Builds a type without registering it, so the caller chooses whether it gets a type name, a
// symbol, several symbols or none.
std::shared_ptr<ClassType> makeClass(TypeChecker& checker, const char* name, const ClassShape& shape) {
    auto type = checker.makeClassType(name);
    for (const auto& [field, fieldType] : shape.fields) type->addField(field, fieldType);
    for (const auto& [method, methodType] : shape.methods) type->addMethod(method, methodType);
    return type;
}

// Adds a symbol only; namedTypes is left to the caller. The type comes in by value, so a caller
// passing a variable keeps its own pointer and can define the same type again.
void define(TypeChecker& checker, SymbolKind kind, const char* name, TypePtr type, const SourceLocation& location) {
    checker.currentScope->define(Symbol(kind, name, std::move(type), location));
}

} // namespace

void declareWebModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& f = Type::Float();
    const auto& i = Type::Int();
    const auto& b = Type::Boolean();
    const auto& v = Type::Void();
    const auto& any = Type::Any();
    auto none = [&](const TypePtr& result) { return Type::makeFunction(result, {}); };

    // A class that is a type name and a Class symbol of that name.
    auto declareClass = [&](const char* name, const ClassShape& shape) {
        // Registers the finished type under one name in both places. The event and element classes
        // below ignore the returned pointer, since none of them appears in another signature here.
        auto type = makeClass(checker, name, shape);
        checker.namedTypes[name] = type;
        define(checker, SymbolKind::Class, name, type, location);
        return type;
    };
    auto preventAndStop = [&] {
        // Returns a fresh list on each call, so the event classes share no method list, while a
        // method added here reaches all those that use the helper.
        return std::vector<Member>{{"preventDefault", none(v)}, {"stopPropagation", none(v)}};
    };

    declareClass("MouseEvent", {{{"clientX", f}, {"clientY", f}, {"button", i}}, preventAndStop()});
    declareClass("KeyboardEvent", {{{"key", s}, {"code", s}, {"keyCode", i}, {"altKey", b}, {"ctrlKey", b}, {"shiftKey", b}},
                                   preventAndStop()});
    declareClass("InputEvent", {{{"value", s}, {"data", s}}, preventAndStop()});
    declareClass("SubmitEvent", {{}, preventAndStop()});
    declareClass("FocusEvent", {{}, preventAndStop()});
    // Offers preventDefault without stopPropagation, so the shared helper does not fit.
    declareClass("FormEvent", {{}, {{"preventDefault", none(v)}}});
    declareClass("HTMLElement", {{{"id", s}, {"className", s}, {"innerHTML", s}, {"innerText", s}},
                                 {{"focus", none(v)}, {"blur", none(v)}}});
    // Declared on its own and not as an extension of HTMLElement: members such as id or className
    // are absent from its list, and focus and blur are repeated.
    declareClass("HTMLInputElement", {{{"value", s}, {"checked", b}, {"disabled", b}},
                                      {{"focus", none(v)}, {"blur", none(v)}}});
    declareClass("Component", {});
    declareClass("Route", {});

    // The four output methods take any number of values of any type, none included: log() and
    // log("x", 1) both fit. Only clear has a fixed, empty parameter list.
    auto console = makeClass(checker, "console",
                             {{},
                              {{"log", FunctionType::repeating(v, {any}, 0)},
                               {"warn", FunctionType::repeating(v, {any}, 0)},
                               {"error", FunctionType::repeating(v, {any}, 0)},
                               {"info", FunctionType::repeating(v, {any}, 0)},
                               {"clear", none(v)}}});
    // The console is entered as a type name too, although its symbol is a Module; browser and API
    // below are treated the same way.
    checker.namedTypes["console"] = console;
    define(checker, SymbolKind::Module, "console", console, location);

    // Reached only as browser.location: no type name and no symbol of its own.
    auto location_ = makeClass(checker, "BrowserLocation",
                               {{{"href", s}, {"pathname", s}, {"search", s}, {"hash", s}, {"host", s}, {"origin", s}},
                                {{"reload", none(v)}}});

    // Values are stored as Any but read back as String: after set("n", 5), get("n") is checked as
    // a String.
    auto storage = makeClass(checker, "BrowserStorage",
                             {{},
                              {{"get", Type::makeFunction(s, {s})},
                               {"set", Type::makeFunction(v, {s, any})},
                               {"remove", Type::makeFunction(v, {s})},
                               {"clear", none(v)}}});
    checker.namedTypes["BrowserStorage"] = storage;
    // Both variables share one type object, so a method added to it appears on each. The name
    // BrowserStorage works in annotations but has no symbol in the scope.
    define(checker, SymbolKind::Variable, "localStorage", storage, location);
    define(checker, SymbolKind::Variable, "sessionStorage", storage, location);

    // The trailing underscore keeps the page's location type apart from the source position
    // parameter. The storage field has the same type as localStorage and sessionStorage.
    auto browser = makeClass(checker, "browser", {{{"location", location_}, {"storage", storage}}, {}});
    checker.namedTypes["browser"] = browser;
    define(checker, SymbolKind::Module, "browser", browser, location);

    // Sending calls need a second argument of any type for the body, while get and delete take
    // just the String. Results are Any, so the checker learns nothing about a response's shape
    // from here.
    auto api = makeClass(checker, "API",
                         {{},
                          {{"get", Type::makeFunction(any, {s})},
                           {"post", Type::makeFunction(any, {s, any})},
                           {"put", Type::makeFunction(any, {s, any})},
                           {"delete", Type::makeFunction(any, {s})}}});
    checker.namedTypes["API"] = api;
    define(checker, SymbolKind::Module, "API", api, location);

    // A free function in the scope, called without a module name in front and with exactly one
    // String.
    define(checker, SymbolKind::Function, "navigate", Type::makeFunction(v, {s}), location);
}

} // namespace vesk
