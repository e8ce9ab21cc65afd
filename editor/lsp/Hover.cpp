/*
 * Answers a hover by naming the word under the cursor and finding a Markdown text for it.
 * hoverResult asks a fresh analysis of the document first, so a typed global wins over the fixed
 * texts, and falls back to tableHoverText. That function tries three constant tables and two word
 * rules in turn and stops at the first match. An empty string passed between the two means that
 * nothing was found, and hoverResult turns it into a null answer.
 */
#include "editor/lsp/Hover.h"

#include "checker/Symbol.h"
#include "editor/lsp/DocumentAnalysis.h"
#include "editor/lsp/TextPositions.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

namespace {

// One row of a hover table. Both pointers refer to string literals, so the tables can be constexpr
// and a text returned by lookup stays valid for the whole run.
struct HoverEntry {
    const char* word;
    const char* text;
};

// Words with a fixed text, in the order they are tested.
constexpr HoverEntry HOVER_TABLE[] = {
    {"let", "**let**: Declare a statically typed variable.\n\n`let name: Type = value`"},
    {"function", "**function**: Declare a named or anonymous function.\n\n`function name(p: Type): ReturnType { ... }`"},
    {"Class", "**Class**: Define a new class with fields and methods."},
    {"class", "**Class**: Define a new class with fields and methods."},
    {"use", "**use**: Import a standard library module or package.\n\n`use <module>`"},
    {"assert", "**assert**: Runtime assertion.\n\n`assert(condition, \"message\")`"},
    {"println", "**println**: Print arguments followed by a newline.\n\n`println(args...)`"},
    {"print", "**print**: Print arguments to standard output.\n\n`print(args...)`"},
    {"try", "**try**: Begin an exception handling block.\n\n`try : ... catch {error} : ... finally : ...`"},
    {"catch", "**catch**: Catch and handle runtime exceptions.\n\n`catch {error} : ...`"},
    {"finally", "**finally**: Execute cleanup code regardless of success or exceptions.\n\n`finally : ...`"},
    {"throw", "**throw**: Raise an error or exception.\n\n`throw Error(\"message\")`"},
    {"async", "**async**: Declare an asynchronous function returning a Future.\n\n`async function name(): Future<Type> { ... }`"},
    {"await", "**await**: Await completion of a Future expression.\n\n`let result: Type = await futureExpr`"},
    {"Error", "**Error**: Runtime exception representation with message, name, and stack trace.\n\n`let err: Error = Error(\"message\")`"},
    {"Future", "**Future<T>**: Represents an asynchronous computation with then(), catchError(), finally(), and cancel()."},
    {"CancellationToken", "**CancellationToken**: Cooperatively cancel asynchronous tasks.\n\n`let token = CancellationToken()`"},
    {"int", "**int**: 64-bit signed integer primitive type."},
    {"float", "**float**: 64-bit IEEE 754 floating-point type."},
    {"string", "**string**: UTF-8 encoded string primitive type."},
    {"Boolean", "**Boolean**: Boolean type (`true` or `false`)."},
    {"void", "**void**: Type representing absence of a return value."},
    {"any", "**any**: Dynamically typed escape hatch."},
    {"component", "**component**: Declare a reusable UI component in Vesk Web.\n\n`component Name(prop: Type): ...`"},
    {"state", "**state**: Declare reactive component state.\n\n`state count = 0`"},
    {"effect", "**effect**: Declare a side-effect that runs on mount or state change.\n\n`effect [deps]: ...` or `effect when condition: ...`"},
    {"style", "**style**: Declare scoped component CSS styling.\n\n`style ComponentName: ...`"},
    {"route", "**route**: Declare a client-side routing mapping.\n\n`route \"/path\": Component`"},
    {"js", "**js**: Raw JavaScript escape hatch block.\n\n`js: ...`"},
    {"cleanup", "**cleanup**: Cleanup block inside an effect, executed on unmount or re-run.\n\n`cleanup: ...`"},
    {"when", "**when**: Conditional guard clause for effects.\n\n`effect when condition: ...`"},
    {"global", "**global**: Apply global styles within a style block.\n\n`global: ...`"},
    {"browser", "**browser**: Web browser global object providing location, storage, and history APIs."},
    {"API", "**API**: Web standard HTTP fetch client helper.\n\n`API.get(\"/endpoint\")`"},
    {"navigate", "**navigate**: Client-side router navigation helper.\n\n`navigate(\"/path\")`"},
    {"div", "**div**: Generic HTML container element."},
    {"button", "**button**: Interactive HTML button element."},
    {"input", "**input**: Interactive HTML input control."},
    {"span", "**span**: Generic inline HTML container."},
    {"p", "**p**: Paragraph HTML element."},
};

// Tested after the heading rule. A word that an earlier table or rule already accepts would not be
// reached here, so a new row needs a word that is not taken yet.
constexpr HoverEntry HOVER_TABLE_AFTER_HEADINGS[] = {
    {"form", "**form**: Interactive HTML form element."},
    {"a", "**a**: Hyperlink anchor HTML element."},
    {"img", "**img**: Image embed HTML element."},
};

constexpr HoverEntry HOVER_TABLE_AFTER_LISTS[] = {
    {"MouseEvent", "**MouseEvent**: Event dispatched on mouse interaction (e.g. onClick, onMouseEnter)."},
    {"KeyboardEvent", "**KeyboardEvent**: Event dispatched on key interaction (e.g. onKeyDown, onKeyUp)."},
    {"InputEvent", "**InputEvent**: Event dispatched on user input (e.g. onChange, onInput)."},
};

// Linear scan with an exact, case-sensitive comparison, which is why "Class" and "class" each have
// a row. Returns null when no row matches; callers must test for that before making a std::string
// of the result.
const char* lookup(const HoverEntry* begin, const HoverEntry* end, const std::string& word) {
    for (const HoverEntry* entry = begin; entry != end; ++entry)
        if (word == entry->word)
            return entry->text;
    return nullptr;
}

const char* kindWord(SymbolKind kind) {
    switch (kind) {
    case SymbolKind::Variable: return "variable";
    case SymbolKind::Function: return "function";
    case SymbolKind::Class: return "class";
    case SymbolKind::Module: return "module";
    }
    // Reached for a kind without a case above, so a kind added to the enum still yields a
    // printable word.
    return "symbol";
}

// Accepts "h1" to "h6". The size test comes first, so the two index reads stay inside the word;
// "h7", "h10" and "H1" fail.
bool isHeading(const std::string& word) {
    return word.size() == 2 && word[0] == 'h' && word[1] >= '1' && word[1] <= '6';
}

} // namespace

std::string tableHoverText(const std::string& word) {
    if (const char* text = lookup(std::begin(HOVER_TABLE), std::end(HOVER_TABLE), word))
        return text;
    // The heading and list rules build their text from the word itself, so one line serves several
    // elements: "h2" misses the first table, passes isHeading and gives "**h2**: Section heading
    // HTML element."
    if (isHeading(word))
        return "**" + word + "**: Section heading HTML element.";
    if (const char* text = lookup(std::begin(HOVER_TABLE_AFTER_HEADINGS), std::end(HOVER_TABLE_AFTER_HEADINGS), word))
        return text;
    if (word == "ul" || word == "ol" || word == "li")
        return "**" + word + "**: List HTML element.";
    if (const char* text = lookup(std::begin(HOVER_TABLE_AFTER_LISTS), std::end(HOVER_TABLE_AFTER_LISTS), word))
        return text;
    return "";
}

// Expects `character` as a byte offset within the line; handleRequest converts the client's count
// before calling.
JsonValue hoverResult(const std::string& text, const std::string& uri, int line, int character) {
    std::string word = getWordAtPosition(text, line, character);
    // Leaves before the analysis is built, so a hover over blank space does not pay for a check of
    // the document.
    if (word.empty())
        return JsonValue();
    std::string hover;
    {
        // The analysis lives just for this block. The symbol is not used after it, while the
        // finished string is kept in `hover` outside.
        DocumentAnalysis analysis(text, uri);
        Symbol* symbol = analysis.lookupGlobal(word);
        // A symbol without a type counts as not found and leaves `hover` empty, so the tables
        // still get their turn. A variable count whose type prints as int gives "**(variable)**
        // `count`: `int`".
        if (symbol && symbol->type)
            hover = "**(" + std::string(kindWord(symbol->kind)) + ")** `" + word + "`: `" + symbol->type->toString() + "`";
    }
    if (hover.empty())
        hover = tableHoverText(word);
    if (hover.empty())
        return JsonValue();
    // Both sources write Markdown, so one content kind fits either. The move is fine because this
    // is the last use of `hover`.
    return makeObject({{"contents", makeObject({{"kind", makeStringVal("markdown")}, {"value", makeStringVal(std::move(hover))}})}});
}

} // namespace vesk::lsp
