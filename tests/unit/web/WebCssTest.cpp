/*
 * Checks how style declarations become CSS text. The helpers build rule trees directly, without
 * the parser, and the tests compare the complete output of compileStyle() for one declaration or
 * compileAllStyles() for a list, which also prints a heading comment for each declaration.
 */
#include "frontend/ast/AST.h"
#include "web/WebCSS.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

WebStyleRule rule(std::string selector, std::vector<std::pair<std::string, std::string>> properties,
                  std::vector<WebStyleRule> nested = {}, bool media = false, bool pseudo = false) {
    WebStyleRule r;
    r.selector = std::move(selector);
    r.properties = std::move(properties);
    r.nested = std::move(nested);
    r.isMedia = media;
    r.isPseudo = pseudo;
    return r;
}

// The first value is used for "mobile" and the second for "tablet".
WebCSSBreakpoints breakpoints() { return {"640px", "1024px"}; }

std::shared_ptr<WebStyleDeclStmt> decl(std::string name, std::vector<WebStyleRule> rules, bool global = false,
                                       std::string raw = "") {
    return std::make_shared<WebStyleDeclStmt>(std::move(name), global, std::move(rules), std::move(raw),
                                              SourceLocation());
}

} // namespace

// A capital gets a dash in front unless it stands first or already follows one: borderTOP becomes
// border-t-o-p, but border-Top stays border-top.
TEST(WebCSS, CamelToKebab) {
    std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"color", "color"}, {"backgroundColor", "background-color"}, {"BackgroundColor", "background-color"},
        {"border-Top", "border-top"}, {"borderTOP", "border-t-o-p"}, {"fontSize2", "font-size2"}, {"ü-x", "ü-x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WebCSS::camelToKebab(in), out) << in;
}

// Media blocks are held back until the plain rules are written, so the mobile padding follows
// .card h2 and can override the button rule of equal weight. The .card rule has no properties of
// its own and prints no block.
TEST(WebCSS, WorkedExample) {
    auto app = decl("App", {rule("button", {{"padding", "12px 28px"}, {"borderRadius", "10px"}},
                                 {rule("hover", {{"background", "#1d4ed8"}}, {}, false, true),
                                  rule("mobile", {{"padding", "8px"}}, {}, true)}),
                            rule(".card", {}, {rule("h2", {{"fontSize", "20px"}})})});
    EXPECT_EQ(WebCSS::compileAllStyles({app}, breakpoints()),
              "/* Style: App */\nbutton {\n  padding: 12px 28px;\n  border-radius: 10px;\n}\n\n"
              "button:hover {\n  background: #1d4ed8;\n}\n\n.card h2 {\n  font-size: 20px;\n}\n\n"
              "@media (max-width: 640px) {\n  button {\n    padding: 8px;\n  }\n}\n\n");
}

// Known names work without flags: disabled joins with a colon and tablet becomes a media query.
// Hover with a capital is an ordinary descendant selector. Names without a configured width, here
// wide and desktop, use 1200px. Outer spaces of a selector are trimmed, inner ones kept.
TEST(WebCSS, NestedBlockKinds) {
    auto d = decl("X", {rule("  a  b ", {},
                             {rule("disabled", {}), rule("Hover", {{"color", "Red"}}), rule("tablet", {{"x", "1"}}),
                              rule("wide", {}, {}, true), rule("desktop", {})}),
                        rule("c", {}, {rule("mobile", {})})});
    EXPECT_EQ(WebCSS::compileStyle(*d, breakpoints()),
              "a  b:disabled {\n}\n\na  b Hover {\n  color: Red;\n}\n\n"
              "@media (max-width: 1024px) {\n  a  b {\n    x: 1;\n  }\n}\n\n"
              "@media (max-width: 1200px) {\n  a  b {\n  }\n}\n\n"
              "@media (max-width: 1200px) {\n  a  b {\n  }\n}\n\n"
              "@media (max-width: 640px) {\n  c {\n  }\n}\n\n");
}

// The null entry is skipped, a global declaration is headed "Global" whatever its name, and raw
// text goes out ahead of the rules.
TEST(WebCSS, GlobalRawAndEmptyEntries) {
    auto g = decl("ignored", {rule("body", {{"margin", "0"}})}, true, "p{}");
    EXPECT_EQ(WebCSS::compileAllStyles({nullptr, g, decl("Empty", {})}, breakpoints()),
              "/* Style: Global */\n/* Raw CSS Escape Hatch */\np{}\nbody {\n  margin: 0;\n}\n\n/* Style: Empty */\n");
}
