/*
 * Tests how the parser reads components, markup, text with embedded expressions, effects, routes,
 * styles and script blocks. Three tables feed one parameterized test that compares diagnostics and
 * tree dump for each row. The single tests after them look at what the dump does not show, such as
 * locations, attribute flags, default values and the exact script text. The last test calls
 * parseInterpolatedParts directly, without a surrounding program.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::testing {
namespace {

// Holds no state; it only ties the test body below to the tables that are instantiated for it.
class WebMarkup : public ::testing::TestWithParam<ParseCase> {};

// The second argument turns web mode on for every row. Behaviour outside web mode needs a test of
// its own, as further down.
TEST_P(WebMarkup, ParseInWebMode) { expectParse(GetParam(), true); }

// Rows with a diagnostic still expect a tree, since parsing goes on after an error. In div
// data-id="x" the attribute name ends before the minus in column 9, so data becomes a boolean
// attribute and the rest is read as a new statement. Braces around one expression keep it as it
// is: {a()} gives (call a). A semicolon, a line break inside the braces or a second statement
// turns the content into a lambda returning void, so {a();} gives (fn [] void {(call a)}).
INSTANTIATE_TEST_SUITE_P(Elements, WebMarkup, ::testing::Values(
    ParseCase{"div class=\"card\": \"Hello {name}!\"", "", "<div class=\"card\" {(text 'Hello ' {name} '!')}>"},
    ParseCase{"button onClick={count += 1}", "", "<button onClick={(+= count 1)}>"},
    ParseCase{"input onInput={e -> name = e.target.value}", "",
              "<input onInput={(fn [e:any] any {(= name (. (. e target) value))})}>"},
    ParseCase{"input disabled", "", "<input disabled>"},
    ParseCase{"input value=name", "", "<input value={name}>"},
    ParseCase{"label default for=\"x\"", "", "<label default for=\"x\">"},
    ParseCase{"div x={}", "", "<div x={<null>}>"},
    ParseCase{"div x={a(); b()}", "", "<div x={(fn [] void {(call a); (call b)})}>"},
    ParseCase{"div x={a()}", "", "<div x={(call a)}>"},
    ParseCase{"div x={a();}", "", "<div x={(fn [] void {(call a)})}>"},
    ParseCase{"div x={\n  count += 1\n}", "", "<div x={(fn [] void {(+= count 1)})}>"},
    ParseCase{"div x={a b}", "", "<div x={(fn [] void {a; b})}>"},
    ParseCase{"div x={a", "E1001@1:9", "<div x={(fn [] void {a})}>"},
    ParseCase{"div data-id=\"x\"", "E1002@1:9", "<div data>; (= (- id) \"x\")"},
    ParseCase{"div style=\"x\"", "E1002@1:5", "<div>; (style); (text 'x')"},
    ParseCase{"h1 \"Title\"", "E1002@1:4", "<h1>; (text 'Title')"},
    ParseCase{"Counter(5)", "", "(call Counter 5)"},
    ParseCase{"Counter", "", "<Counter>"},
    ParseCase{"Counter title=\"x\"", "", "<Counter title=\"x\">"},
    ParseCase{"Card { p: \"x\" }", "", "<Card {<p {(text 'x')}>}>"},
    ParseCase{"counter: \"a\"", "", "<counter {(text 'a')}>"},
    ParseCase{"ul:\n  li: \"a\"\n  li: \"b\"\np: \"after\"", "",
              "<ul {<li {(text 'a')}>; <li {(text 'b')}>}>; <p {(text 'after')}>"},
    ParseCase{"div:\n  if on:\n    span: \"yes\"\n  else:\n    span: \"no\"", "",
              "<div {(if on {<span {(text 'yes')}>} else {<span {(text 'no')}>})}>"},
    ParseCase{"ul:\n  for: item in items:\n    li: \"{item.name}\"", "",
              "<ul {(foreach item items {<li {(text {(. item name)})}>})}>"},
    ParseCase{"div { x = 1 }", "", "<div {(= x 1)}>"},
    ParseCase{"div: { x = 1 }", "", "<div {{(= x 1)}}>"},
    ParseCase{"div { span", "E1001@1:11 @1:5", "<div {<span>}>"},
    // a colon block ends at the brace that closes the braced block around it
    ParseCase{"div { p: \"x\" }\nspan", "", "<div {<p {(text 'x')}>}>; <span>"},
    ParseCase{"div {\n  p:\n    \"x\"\n}", "", "<div {<p {(text 'x')}>}>"},
    // a name followed by a colon starts markup; an unknown lower-case name does not
    ParseCase{"item: \"x\"\nfoo()", "", "<item {(text 'x')}>; (call foo)"}));

// Covers how a string is cut into literal and expression parts. Inner braces are matched, so "x
// {f({y})} z" has one expression between two literals. Of "{a b}" only the first expression is
// kept, and "a {b" reads up to the end of the string. Content that yields no expression, as in
// "{}" or "{)}", stays literal with its braces, and an empty string has no parts. None of these
// cases reports a diagnostic; the only one in this table comes from a second string on the same
// line.
INSTANTIATE_TEST_SUITE_P(Text, WebMarkup, ::testing::Values(
    ParseCase{"\"{}\"", "", "(text '{}')"},
    ParseCase{"\"a {b\"", "", "(text 'a ' {b})"},
    ParseCase{"\"{a b}\"", "", "(text {a})"},
    ParseCase{"\"x {f({y})} z\"", "", "(text 'x ' {(call f y)} ' z')"},
    ParseCase{"\"a \\{b\\} c\"", "", "(text 'a {b} c')"},
    ParseCase{"\"{)}\"", "", "(text '{)}')"},
    ParseCase{"\"{+}\"", "", "(text {(+ <null>)})"},
    ParseCase{"\"{a}{b}\"", "", "(text {a} {b})"},
    ParseCase{"\"\"", "", "(text)"},
    ParseCase{"\"a\" \"b\"", "E1002@1:5", "(text 'a'); (text 'b')"}));

// Several rows fix defaults: a parameter without a type is a string, while a state without a type
// is any. An effect without a list is not a "when" effect, but one with an empty list is, and the
// names from a list and a when clause are joined, so [a] when b depends on a and b. A braced route
// takes its target from a call or element inside the braces and has a null target if there is only
// a state. The diagnostics point at the token where parsing could not go on: state count 0 fails
// at column 13, the 0.
INSTANTIATE_TEST_SUITE_P(Declarations, WebMarkup, ::testing::Values(
    ParseCase{"component Card(title, count: int = 0):\n  div: \"x\"", "",
              "(component Card (title:string count:int=0) {<div {(text 'x')}>})"},
    ParseCase{"component A(x,)", "", "(component A (x:string) {})"},
    ParseCase{"component A(\n  x,\n  y: int\n)", "", "(component A (x:string y:int) {})"},
    ParseCase{"component A", "", "(component A () {})"},
    ParseCase{"component A(5)", "E1001@1:13", "(component A (5:string) {}); 5"},
    ParseCase{"component A { state n = 0; p: \"{n}\" }", "", "(component A () {(state n any 0); <p {(text {n})}>})"},
    ParseCase{"state count = 0", "", "(state count any 0)"},
    ParseCase{"state count: int = 0", "", "(state count int 0)"},
    ParseCase{"state count 0", "E1001@1:13", "(state count any 0)"},
    ParseCase{"effect:\n  log(x)", "", "(effect [] {(call log x)})"},
    ParseCase{"effect [a, b]:\n  log(x)", "", "(effect when [a b] {(call log x)})"},
    ParseCase{"effect []:\n  log(x)", "", "(effect when [] {(call log x)})"},
    ParseCase{"effect when a, b changes:\n  log(x)", "", "(effect when [a b] {(call log x)})"},
    ParseCase{"effect when: a { log(x) }", "", "(effect when [a] {(call log x)})"},
    ParseCase{"effect [a] when b:\n  log(x)", "", "(effect when [a b] {(call log x)})"},
    ParseCase{"effect [a.b]:\n  log(x)",
              "E1001@1:10 E1002@2:3",
              "(effect when [a] {}); b; (call log x)"},
    ParseCase{"route \"/\": Home", "", "(route \"/\" Home {})"},
    ParseCase{"route \"/a\": About()", "", "(route \"/a\" (call About) {})"},
    ParseCase{"route \"/p\": Page(1)", "E1001@1:18", "(route \"/p\" (call Page) {}); 1"},
    ParseCase{"route \"/x\":\n  div: \"a\"", "E1002@2:6", "(route \"/x\" div {}); (text 'a')"},
    ParseCase{"route \"/x\": { Home() }", "", "(route \"/x\" (call Home) {(call Home)})"},
    ParseCase{"route \"/x\": { div }", "", "(route \"/x\" div {<div>})"},
    ParseCase{"route \"/x\": { state n = 1 }", "", "(route \"/x\" <null> {(state n any 1)})"},
    ParseCase{"route \"/x\"", "E1001@1:11", "(route \"/x\" <null> {})"},
    ParseCase{"route home: Home", "E1001@1:7", "(route \"home\" home {}); <Home>"},
    ParseCase{"style Card:\n  .card:\n    margin: 8\n    hover:\n      color: red", "",
              "(style Card (.card margin=8 (hover!pseudo color=red)))"},
    ParseCase{"style:\n  tablet:\n    width: \"100%\"\n  p:\n    a: 1\n    b: 2", "",
              "(style (tablet!media width=100%) (p a=1 b=2))"},
    ParseCase{"global style:\n  body:\n    margin: 0", "", "(global-style (body margin=0))"},
    ParseCase{"global style Base:", "", "(global-style); <Base>"},
    ParseCase{"global x", "E0005@1:1", "x"},
    ParseCase{"style Card", "", "(style Card)"},
    ParseCase{"style:\n  color: \"red\"", "", "(style (color))"},
    ParseCase{"style:\n  nav a:\n    color: \"x\" 8", "E1002@3:16", "(style (nava color=x))"},
    ParseCase{"style:\n  p:\n    hover:\n      color 1", "E1001@4:13",
              "(style (p (hover!pseudo color=1)))"}));

TEST(WebParsing, JavaScriptBlockIsRebuiltFromTokens) {
    // The block ends where the indentation does, so the x in the first column is a statement of
    // its own.
    Parsed parsed("js:\n  alert(1)\nx\n", true);
    auto js = std::dynamic_pointer_cast<WebJsBlockStmt>(parsed.first());
    // An ASSERT leaves the test at once; with an EXPECT the next line would go on to dereference a
    // null pointer.
    ASSERT_TRUE(js);
    // The code is joined from tokens, with a blank after each and a newline at the end of the
    // line. The spacing of the source is lost: alert(1) becomes "alert ( 1 ) \n".
    EXPECT_EQ(js->code, "alert ( 1 ) \n");
    EXPECT_EQ(parsed.program->statements.size(), 2u); // x is no longer part of it
    Parsed sameLine("js: f(a, b)", true);
    EXPECT_EQ(std::dynamic_pointer_cast<WebJsBlockStmt>(sameLine.first())->code, "f ( a , b ) \n");
    // Without the colon the diagnostic points at f in column 4, the place where the colon was
    // expected.
    Parsed noColon("js f", true);
    EXPECT_EQ(noColon.errors(), "E1001@1:4");
}

TEST(WebParsing, JavaScriptStringsKeepTheirQuotes) {
    // The lexer hands over decoded values; the script must get valid string literals back.
    Parsed parsed("js:\n  console.log(\"say \\\"hi\\\"\\n\", \"a\\\\b\", \"\\{x\\}\", \"tab\\there\", \"\")\n", true);
    auto js = std::dynamic_pointer_cast<WebJsBlockStmt>(parsed.first());
    ASSERT_TRUE(js);
    // Quotes, backslashes, newlines and tabs are escaped again. The braces come back plain,
    // because their backslashes matter only to this language's own strings and not to JavaScript.
    EXPECT_EQ(js->code,
              "console . log ( \"say \\\"hi\\\"\\n\" , \"a\\\\b\" , \"{x}\" , \"tab\\there\" , \"\" ) \n");
    Parsed control("js: f(\"\\0\")", true);
    EXPECT_EQ(std::dynamic_pointer_cast<WebJsBlockStmt>(control.first())->code, "f ( \"\\u0000\" ) \n");
}

TEST(WebParsing, AttributesAndTheirFlags) {
    Parsed parsed("button onClick={save()} onChange=\"x\" once disabled title=\"t\" count={n += 1}", true);
    auto element = std::dynamic_pointer_cast<WebElementStmt>(parsed.first());
    ASSERT_TRUE(element);
    // Must be an ASSERT, since the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(element->attributes.size(), 6u);
    const WebAttribute& onClick = element->attributes[0];
    EXPECT_TRUE(onClick.isEventHandler);
    EXPECT_TRUE(onClick.isExpression);
    // With an expression the value text stays empty; consumers have to look at isExpression before
    // they choose which of the two to read.
    EXPECT_EQ(onClick.value, "");
    const WebAttribute& onChange = element->attributes[1];
    // The handler flag follows from the name alone, so a plain string value does not clear it.
    EXPECT_TRUE(onChange.isEventHandler);
    EXPECT_FALSE(onChange.isExpression);
    EXPECT_EQ(onChange.value, "x");
    EXPECT_FALSE(element->attributes[2].isEventHandler); // "once"
    const WebAttribute& disabled = element->attributes[3];
    EXPECT_TRUE(disabled.isBoolean);
    // A boolean attribute still gets a value text, "true", although it has no expression and
    // TreeDump prints only its name.
    EXPECT_EQ(disabled.value, "true");
    EXPECT_EQ(disabled.expression, nullptr);
    // The location is that of the attribute's name: title starts at column 52 of the line.
    EXPECT_EQ(element->attributes[4].location.column, 52u);
    // An assignment inside braces becomes a BinaryExpr with an assignment operator, not an
    // AssignStmt, and a lone one is not wrapped in a lambda.
    auto binary = std::dynamic_pointer_cast<BinaryExpr>(element->attributes[5].expression);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->op, TokenType::PlusAssign);
    EXPECT_EQ(binary->location.column, 69u); // the assignment's target
    EXPECT_FALSE(element->isComponent);

    // An upper-case letter has to follow "on". That rules out "once" and "onclick", and also
    // "on1", where a digit follows.
    for (const char* name : {"onClick", "onX"}) EXPECT_TRUE(WebAttribute::isEventHandlerName(name));
    for (const char* name : {"on", "once", "onclick", "on1", ""}) EXPECT_FALSE(WebAttribute::isEventHandlerName(name));
    // The kind of the second argument selects the constructor. A string literal converts to bool
    // more readily than to std::string, so this line makes sure that "b" is kept as text and not
    // taken as a flag.
    EXPECT_EQ(WebAttribute("a", "b", SourceLocation()).value, "b");
    // A null expression still counts as an expression, which is how div x={} comes to be dumped as
    // x={<null>}.
    EXPECT_TRUE(WebAttribute("a", nullptr, SourceLocation()).isExpression);
    EXPECT_EQ(WebAttribute("a", false, SourceLocation()).value, "false");
}

// The lambda has no token of its own in the source, so it and its body take the position of the
// attribute name, column 5, and not that of the first statement on the next line.
TEST(WebParsing, BracedLambdaIsLocatedAtTheAttribute) {
    Parsed parsed("div x={\n  a()\n  b()\n}", true);
    auto element = std::dynamic_pointer_cast<WebElementStmt>(parsed.first());
    ASSERT_TRUE(element);
    auto lambda = std::dynamic_pointer_cast<LambdaExpr>(element->attributes.at(0).expression);
    ASSERT_TRUE(lambda);
    EXPECT_EQ(lambda->location.column, 5u);
    EXPECT_EQ(lambda->body->location.column, 5u);
    EXPECT_EQ(lambda->returnType, "void");
    EXPECT_FALSE(lambda->isAsync);
}

TEST(WebParsing, ComponentNodeFields) {
    // Web mode is left off here; the component keyword is recognized without it, and the body is
    // still read as markup.
    Parsed parsed("component Card(title, count: int = 0):\n  div: \"x\"\n");
    ASSERT_EQ(parsed.messages(), "");
    auto component = std::dynamic_pointer_cast<ComponentDeclStmt>(parsed.first());
    ASSERT_TRUE(component);
    ASSERT_EQ(component->parameters.size(), 2u);
    EXPECT_EQ(component->parameters[1].location.column, 23u);
    EXPECT_EQ(component->parameters[1].resolvedType, nullptr);
    // There is one entry per parameter, in the same order, and a parameter without a default has a
    // null expression. Code that walks both lists with one index, as TreeDump does, relies on
    // this.
    ASSERT_EQ(component->propDefaults.size(), 2u);
    EXPECT_EQ(component->propDefaults[0].first, "title");
    EXPECT_EQ(component->propDefaults[0].second, nullptr);
    EXPECT_EQ(component->propDefaults[1].first, "count");
    auto element = std::dynamic_pointer_cast<WebElementStmt>(component->body.at(0));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->location.line, 2u);
    EXPECT_EQ(element->location.column, 3u);
}

TEST(WebParsing, ComponentSwitchesWebModeOnForTheRestOfTheParse) {
    // The same markup gives two results. Before the component, div: "a" is an identifier and a
    // string literal; after it, div: "b" is an element with text. The mode stays on once the
    // component body has ended.
    Parsed before("div: \"a\"\ncomponent A { }\ndiv: \"b\"\n");
    EXPECT_EQ(before.tree(), "div; \"a\"; (component A () {}); <div {(text 'b')}>");
}

TEST(WebParsing, EffectsAndStylesLeaveCleanupAndRawCssEmpty) {
    Parsed parsed("effect [a]:\n  cleanup: x\nstyle S:\n  p:\n    margin: 1\n", true);
    for (const StmtPtr& statement : parsed.program->statements) {
        // dynamic_cast gives null for any other kind of statement, so each check applies only to
        // its own node type.
        if (auto* effect = dynamic_cast<WebEffectStmt*>(statement.get())) EXPECT_TRUE(effect->cleanup.empty());
        if (auto* style = dynamic_cast<WebStyleDeclStmt*>(statement.get())) EXPECT_TRUE(style->rawCss.empty());
    }
}

TEST(InterpolatedParts, SplitsLiteralAndExpressionParts) {
    DiagnosticEngine engine;
    // Line and column differ from 1 on purpose of the checks below, which expect positions inside
    // an expression to start again at 1.
    SourceLocation at(FilePath("page.vesk"), 7, 3, 40, 10);
    auto parts = parseInterpolatedParts("Hi {user.name}, {1 +} \\{x\\}", at, engine);
    // The parts are "Hi ", user.name, ", ", the unfinished 1 + and " {x}". The escaped braces do
    // not open an expression and lose their backslashes.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_FALSE(parts[0].isExpression);
    EXPECT_EQ(parts[0].text, "Hi ");
    EXPECT_TRUE(parts[1].isExpression);
    EXPECT_EQ(parts[1].text, "");
    ASSERT_TRUE(parts[1].expression);
    EXPECT_EQ(TreeDump::of(parts[1].expression), "(. user name)");
    // positions count within the expression text, under the source's file name
    EXPECT_EQ(parts[1].expression->location.file, at.file);
    EXPECT_EQ(parts[1].expression->location.line, 1u);
    EXPECT_EQ(parts[1].expression->location.column, 1u);
    EXPECT_EQ(parts[2].text, ", ");
    EXPECT_TRUE(parts[3].isExpression); // "1 +" parses to a binary with a missing right side
    EXPECT_EQ(parts[4].text, " {x}");
    // Expressions are parsed without touching the caller's engine: even the incomplete 1 + leaves
    // no diagnostic, and no source text is registered.
    EXPECT_TRUE(engine.diagnostics.empty());
    EXPECT_TRUE(engine.sources.empty());

    auto unparsable = parseInterpolatedParts("a {)} b", at, engine);
    // The part that cannot be parsed remains a separate literal, braces included, and is not
    // merged with its neighbours "a " and " b".
    ASSERT_EQ(unparsable.size(), 3u);
    EXPECT_EQ(unparsable[1].text, "{)}");
    EXPECT_FALSE(unparsable[1].isExpression);
    EXPECT_TRUE(engine.diagnostics.empty());
}

} // namespace
} // namespace vesk::testing
