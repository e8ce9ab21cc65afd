/*
 * Turns the text of a type annotation into a type object. The text is tried as a keyword, a tuple,
 * an array, a generic form and finally a plain name, with inner parts resolved by recursion on
 * views of the same text. The table of named types is shared by these steps: lookups read it and
 * typed channels are added to it.
 */
#include "checker/ClassType.h"
#include "checker/TypeChecker.h"

namespace vesk {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool endsWithArraySuffix(std::string_view text) {
    // At least three characters are required, so a bare "[]" is not an array of nothing but goes
    // on to the name lookup.
    return text.size() >= 3 && text[text.size() - 2] == '[' && text.back() == ']';
}

} // namespace

std::shared_ptr<Type> TypeChecker::resolveType(const std::string& text, const SourceLocation& location) {
    return resolveText(text, location);
}

std::shared_ptr<Type> TypeChecker::resolveText(std::string_view text, const SourceLocation& location) {
    // A missing annotation means void, and so does an empty argument: "List<>" becomes an array of
    // void.
    if (text.empty()) return Type::Void();
    // Keyword type names can never be redefined by a class: no map lookup needed.
    if (text == "int") return Type::Int();
    if (text == "string") return Type::String();
    if (text == "float") return Type::Float();
    if (text == "void") return Type::Void();

    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        std::vector<std::shared_ptr<Type>> elements;
        std::string_view inner = text.substr(1, text.size() - 2);
        int depth = 0;
        size_t start = 0;
        auto take = [&](size_t end) {
            std::string_view element = trimBlanks(inner.substr(start, end - start));
            // Empty pieces are dropped, so "()" has no elements and "(int,)" has one.
            if (!element.empty()) elements.push_back(resolveText(element, location));
        };
        for (size_t i = 0; i < inner.size(); ++i) {
            char c = inner[i];
            // Only commas outside inner brackets separate elements: "(int, (float, string))"
            // splits once, at depth 0, and the comma at depth 1 stays inside the second element.
            if (c == '(' || c == '<' || c == '[') ++depth;
            else if (c == ')' || c == '>' || c == ']') --depth;
            else if (c == ',' && depth == 0) {
                take(i);
                start = i + 1;
            }
        }
        // The last element has no comma after it and must be taken separately.
        take(inner.size());
        return Type::makeTuple(std::move(elements));
    }

    // Array suffixes are peeled in a loop: an annotation may carry any number of them.
    size_t arrayLevels = 0;
    while (endsWithArraySuffix(text)) {
        text.remove_suffix(2);
        ++arrayLevels;
    }
    if (arrayLevels) {
        // The base is resolved once and then wrapped from the inside out: "int[][]" leaves "int"
        // with two levels, giving an array of int arrays.
        std::shared_ptr<Type> type = resolveText(text, location);
        while (arrayLevels--) type = Type::makeArray(std::move(type));
        return type;
    }

    size_t open = text.find('<');
    if (open != std::string_view::npos && text.back() == '>') {
        std::string_view base = text.substr(0, open);
        // The first '<' pairs with the final '>': in "Channel<int>" the bracket is at 7 and the
        // size is 12, so three characters are taken. An unknown argument is reported whatever the
        // base is.
        std::shared_ptr<Type> argument = resolveText(text.substr(open + 1, text.size() - open - 2), location);
        if (base == "List") return Type::makeArray(std::move(argument));
        if (base == "Channel") return channelOf(text, std::move(argument));
        // The argument is dropped here: "Future<int>" and "Future<string>" give the same type.
        if (base == "Future") {
            auto it = namedTypes.find(base);
            if (it != namedTypes.end()) return it->second;
        }
    }
    return resolveNamed(text, location);
}

// `Channel<T>` is the Channel class (assignable to and from it) whose receiving methods give T.
std::shared_ptr<Type> TypeChecker::channelOf(std::string_view text, std::shared_ptr<Type> element) {
    // Typed channels are stored under their full text, so repeating an annotation returns the same
    // object.
    auto known = namedTypes.find(text);
    if (known != namedTypes.end()) return known->second;
    auto plain = namedTypes.find(std::string_view("Channel"));
    if (plain == namedTypes.end()) return makeClassType("Channel");
    auto* channel = dynamic_cast<ClassType*>(plain->second.get());
    if (!channel) return plain->second;
    auto typed = makeClassType("Channel");
    // This must come before the receiving methods are added, or the assignment would overwrite
    // them.
    typed->methods = channel->methods;
    typed->membersKnown = channel->membersKnown;
    typed->addMethod("receive", Type::makeFunction(element, {}));
    typed->addMethod("receiveTimeout", Type::makeFunction(element, {Type::Int()}));
    namedTypes[std::string(text)] = typed;
    return typed;
}

std::shared_ptr<Type> TypeChecker::resolveNamed(std::string_view text, const SourceLocation& location) {
    auto it = namedTypes.find(text);
    if (it != namedTypes.end()) return it->second;
    std::string name(text);
    // Scopes are searched after the table, and a variable or function of that name does not count
    // as a type.
    if (Symbol* symbol = currentScope->lookup(name); symbol && symbol->kind == SymbolKind::Class) return symbol->type;
    diagnostics.error("E0014", "unknown type name '" + name + "'", location);
    return Type::Error();
}

} // namespace vesk
