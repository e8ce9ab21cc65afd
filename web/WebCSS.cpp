/*
 * Writes style declarations out as CSS text. Each declaration yields its raw text first, then its
 * rules with their pseudo and descendant blocks, and its media blocks last. The media blocks are
 * held back because, at equal specificity, CSS lets the later rule win, so an override has to
 * follow the base rule it changes. No state is kept between calls.
 */
#include "web/WebCSS.h"

#include "frontend/ast/AST.h"

#include <sstream>
#include <utility>

namespace vesk {

namespace {

void emitRuleProperties(std::ostringstream& out, const std::vector<std::pair<std::string, std::string>>& properties,
                        const std::string& indent) {
    for (const auto& [name, value] : properties) out << indent << WebCSS::camelToKebab(name) << ": " << value << ";\n";
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(blanks);
    // Blank text has no first character to cut from, so it ends here; otherwise " a b " gives
    // first 1 and last 3, a length of 3, and "a b" with its inner blank kept.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

enum class NestedKind { Pseudo, Media, Descendant };

// The order of the tests matters: the pseudo flag wins over a width name, and the four state names
// count as pseudo even without the flag. The returned string is the media width and stays empty
// for the other two kinds.
std::pair<NestedKind, std::string> classify(const WebStyleRule& nested, const std::string& name,
                                             const WebCSSBreakpoints& breakpoints) {
    if (nested.isPseudo || name == "hover" || name == "focus" || name == "active" || name == "disabled")
        return {NestedKind::Pseudo, {}};
    if (name == "mobile") return {NestedKind::Media, breakpoints.mobile};
    if (name == "tablet") return {NestedKind::Media, breakpoints.tablet};
    if (name == "desktop" || nested.isMedia) return {NestedKind::Media, "1200px"};
    return {NestedKind::Descendant, {}};
}

} // namespace

std::string WebCSS::camelToKebab(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 4);
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            // No hyphen is added at the start or after an existing one: "backgroundColor" becomes
            // "background-color", "WebkitTransition" becomes "webkit-transition", and
            // "border-Color" becomes "border-color".
            if (i > 0 && name[i - 1] != '-') out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

std::string WebCSS::compileStyle(const WebStyleDeclStmt& declaration, const WebCSSBreakpoints& breakpoints) {
    std::ostringstream out;
    std::vector<std::pair<std::string, std::string>> mediaGroups;
    if (!declaration.rawCss.empty()) out << "/* Raw CSS Escape Hatch */\n" << declaration.rawCss << "\n";

    for (const WebStyleRule& rule : declaration.rules) {
        const std::string selector = trimmed(rule.selector);
        // A rule that only holds nested blocks writes no empty braces of its own.
        if (!rule.properties.empty()) {
            out << selector << " {\n";
            emitRuleProperties(out, rule.properties, "  ");
            out << "}\n\n";
        }
        for (const WebStyleRule& nested : rule.nested) {
            const std::string name = trimmed(nested.selector);
            auto [kind, width] = classify(nested, name, breakpoints);
            if (kind == NestedKind::Media) {
                // The inner block is indented one step deeper because the media query wraps it
                // later, at the end of the function.
                std::ostringstream body;
                body << "  " << selector << " {\n";
                emitRuleProperties(body, nested.properties, "    ");
                body << "  }\n";
                mediaGroups.emplace_back("@media (max-width: " + width + ")", body.str());
                continue;
            }
            // The separator decides the meaning: ".card" with "hover" gives ".card:hover", while
            // ".card" with "span" gives ".card span".
            out << selector << (kind == NestedKind::Pseudo ? ":" : " ") << name << " {\n";
            emitRuleProperties(out, nested.properties, "  ");
            out << "}\n\n";
        }
    }
    // Groups come out in source order, and two with the same query stay separate blocks.
    for (const auto& [query, body] : mediaGroups) out << query << " {\n" << body << "}\n\n";
    return out.str();
}

std::string WebCSS::compileAllStyles(const std::vector<std::shared_ptr<WebStyleDeclStmt>>& styles,
                                     const WebCSSBreakpoints& breakpoints) {
    std::string css;
    for (const auto& declaration : styles) {
        if (!declaration) continue;
        css += "/* Style: " + (declaration->isGlobal ? std::string("Global") : declaration->name) + " */\n";
        css += compileStyle(*declaration, breakpoints);
    }
    return css;
}

} // namespace vesk
