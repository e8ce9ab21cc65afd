/*
 * Checks the translation of single expressions and statements to JavaScript, using syntax nodes
 * built by hand. The short helpers make the nodes, and Translator prepares a compiler that already
 * knows one state name, so count must come out as state.count while other names stay bare.
 * Statements are tried in two modes: as ordinary lines ending in a semicolon, and as render items,
 * which must be expressions because they are placed inside calls and arrays.
 */
#include "WebTestSupport.h"

using namespace vesk;
using vesk::webtest::Compiled;
using vesk::webtest::contains;

namespace {

SourceLocation at() { return SourceLocation(); }
ExprPtr id(const std::string& name) { return std::make_shared<IdentifierExpr>(name, at()); }
// Literals take their value as text, so the digits reach the script exactly as written.
ExprPtr num(const std::string& digits) { return std::make_shared<LiteralExpr>(LiteralExpr::Int, digits, at()); }
ExprPtr str(const std::string& text) { return std::make_shared<LiteralExpr>(LiteralExpr::String, text, at()); }
ExprPtr bin(TokenType op, ExprPtr l, ExprPtr r) { return std::make_shared<BinaryExpr>(op, std::move(l), std::move(r), at()); }
ExprPtr un(TokenType op, ExprPtr e, bool prefix = true) { return std::make_shared<UnaryExpr>(op, std::move(e), prefix, at()); }
StmtPtr exprStmt(ExprPtr e) { return std::make_shared<ExprStmt>(std::move(e), at()); }
std::shared_ptr<BlockStmt> block(StmtList s) { return std::make_shared<BlockStmt>(std::move(s), at()); }
// Parameters are all typed "any"; types leave no trace in the generated arrow functions. The body
// may be null, which gives "() => {}".
ExprPtr lambda(std::vector<std::string> params, std::shared_ptr<BlockStmt> body) {
    std::vector<Parameter> parameters;
    for (auto& p : params) parameters.emplace_back(p, "any", at());
    return std::make_shared<LambdaExpr>(std::move(parameters), "any", std::move(body), at());
}

// A compiler whose state-name set holds `count`, as inside a component that declares it.
struct Translator {
    DiagnosticEngine engine;
    // The compiler is built from engine, and members are initialised in order of declaration, so
    // engine has to stay above it.
    WebCompiler compiler{engine};
    Translator() {
        // Compiling a component is what fills the set of state names; the output is thrown away
        // and only that effect is kept.
        StmtList body{std::make_shared<WebStateDeclStmt>("count", "int", num("0"), at())};
        ComponentDeclStmt component("C", {}, {}, std::move(body), at());
        compiler.compileComponent(component);
    }
    std::string expr(const ExprPtr& e) { return compiler.compileExpression(e, false); }
    // Each level of depth stands for two spaces of indentation.
    std::string stmt(const StmtPtr& s, int depth = 0, bool render = false) {
        return compiler.compileStatement(s, depth, render);
    }
};

} // namespace

// Binary operations bring their own parentheses, so nesting keeps its meaning without precedence
// rules. A double minus becomes -(-x), since --x would be a decrement. A numeric member such as
// pair.0 turns into pair[0], and equality uses the strict === form.
TEST(WebExpressions, Table) {
    Translator t;
    // Expressions with no translation, here new and await, become undefined so that the text
    // around them stays complete, as in (a + undefined). An arrow body that is one return shrinks
    // to an expression; an empty or longer body keeps its braces.
    struct Case {
        ExprPtr expression;
        std::string js;
    } cases[] = {
        {nullptr, ""},
        {bin(TokenType::Plus, id("a"), bin(TokenType::Star, id("b"), id("c"))), "(a + (b * c))"},
        {bin(TokenType::EqualEqual, id("count"), num("0")), "(state.count === 0)"},
        {bin(TokenType::NotEqual, id("a"), id("b")), "(a !== b)"},
        {bin(TokenType::AndAnd, id("a"), bin(TokenType::OrOr, id("b"), id("c"))), "(a && (b || c))"},
        {un(TokenType::PlusPlus, id("count")), "state.count++"},
        {un(TokenType::PlusPlus, id("count"), false), "state.count++"},
        {un(TokenType::MinusMinus, id("i")), "i--"},
        {un(TokenType::Not, id("done")), "!done"},
        {un(TokenType::Plus, id("x")), "x"},
        {un(TokenType::Minus, id("x")), "-x"},
        {un(TokenType::Minus, un(TokenType::Minus, id("x"))), "-(-x)"},
        {bin(TokenType::Assign, id("count"), num("5")), "state.count = 5"},
        {bin(TokenType::PlusAssign, id("total"), num("2")), "total += 2"},
        {bin(TokenType::PercentAssign, id("total"), num("2")), "total %= 2"},
        {bin(TokenType::PercentAssign, id("count"), num("3")), "state.count %= (3)"},
        {std::make_shared<MemberExpr>(id("pair"), "0", at()), "pair[0]"},
        {std::make_shared<MemberExpr>(id("user"), "name", at()), "user.name"},
        {std::make_shared<IndexExpr>(id("items"), id("count"), at()), "items[state.count]"},
        {std::make_shared<CallExpr>(id("f"), ExprList{num("1"), str("x")}, at()), "f(1, \"x\")"},
        {std::make_shared<ArrayLiteralExpr>(ExprList{num("1"), num("2")}, at()), "[1, 2]"},
        {lambda({"x"}, block({std::make_shared<ReturnStmt>(bin(TokenType::Plus, id("x"), num("1")), at())})),
         "(x) => (x + 1)"},
        {lambda({"x"}, block({})), "(x) => {\n}"},
        {lambda({}, nullptr), "() => {}"},
        {lambda({}, block({std::make_shared<ReturnStmt>(nullptr, at())})), "() => undefined"},
        {lambda({}, block({exprStmt(id("a")), exprStmt(id("b"))})), "() => {\n  a;\n  b;\n}"},
        {std::make_shared<NewExpr>("Foo", ExprList{}, at()), "undefined"},
        {bin(TokenType::Plus, id("a"), std::make_shared<AwaitExpr>(id("p"), at())), "(a + undefined)"},
        {std::make_shared<LiteralExpr>(LiteralExpr::Null, "null", at()), "null"},
        {std::make_shared<LiteralExpr>(LiteralExpr::Float, "1.5", at()), "1.5"},
        {std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "true", at()), "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.expr(c.expression), c.js);
}

// Quotes, backslashes and control characters are escaped, as are both Unicode line separators; the
// closing script tag passes through unchanged.
TEST(WebExpressions, StringLiteralsAreEscaped) {
    Translator t;
    EXPECT_EQ(t.expr(str("say \"hi\"\\\n\t\x01 \xE2\x80\xA8 \xE2\x80\xA9 </script>")),
              "\"say \\\"hi\\\"\\\\\\n\\t\\u0001 \\u2028 \\u2029 </script>\"");
}

// Compound assignment to state puts the right side in parentheses, on top of those a binary
// operation already has, hence ((step * 2)); a plain variable gets none. A let without a value
// starts as null.
TEST(WebStatements, StatementMode) {
    Translator t;
    // A null statement, a while loop and a break give no text at all. An else-if is written as an
    // if nested in the else block, and a raw script block is copied without indentation below its
    // marker line.
    struct Case {
        StmtPtr statement;
        int depth;
        std::string js;
    } cases[] = {
        {nullptr, 2, ""},
        {std::make_shared<VarDeclStmt>("x", "int", nullptr, at()), 1, "  let x = null;\n"},
        {std::make_shared<VarDeclStmt>("label", "string", str("n"), at()), 1, "  let label = \"n\";\n"},
        {std::make_shared<AssignStmt>(TokenType::PlusAssign, id("count"),
                                      bin(TokenType::Star, id("step"), num("2")), at()),
         1, "  state.count += ((step * 2));\n"},
        {std::make_shared<AssignStmt>(TokenType::PlusAssign, id("x"), num("1"), at()), 0, "x += 1;\n"},
        {std::make_shared<AssignStmt>(TokenType::PercentAssign, id("x"), num("3"), at()), 0, "x %= 3;\n"},
        {std::make_shared<AssignStmt>(TokenType::StarAssign, id("count"), num("3"), at()), 0, "state.count *= (3);\n"},
        {exprStmt(std::make_shared<CallExpr>(id("go"), ExprList{}, at())), 3, "      go();\n"},
        {std::make_shared<ReturnStmt>(nullptr, at()), 1, "  return;\n"},
        {std::make_shared<IfStmt>(id("a"), block({exprStmt(id("b"))}),
                                  std::make_shared<IfStmt>(id("c"), block({exprStmt(id("d"))}), nullptr, at()), at()),
         0, "if (a) {\n  b;\n} else {\n  if (c) {\n    d;\n  }\n}\n"},
        {std::make_shared<ForeachStmt>("item", id("items"), block({exprStmt(id("item"))}), at()), 1,
         "  for (const item of items) {\n    item;\n  }\n"},
        {block({exprStmt(id("a")), exprStmt(id("b"))}), 2, "    a;\n    b;\n"},
        {std::make_shared<WhileStmt>(id("a"), block({}), at()), 0, ""},
        {std::make_shared<BreakStmt>(at()), 0, ""},
        {std::make_shared<WebJsBlockStmt>("console.log(1)", at()), 1, "  /* JS Escape Hatch */\nconsole.log(1)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.stmt(c.statement, c.depth), c.js);

    auto function = std::make_shared<FunctionDeclStmt>("load", std::vector<Parameter>{Parameter("a", "int", at())},
                                                       "void", block({std::make_shared<ReturnStmt>(id("a"), at())}),
                                                       at());
    // The constructor takes no async flag, so it is set on the node afterwards.
    function->isAsync = true;
    EXPECT_EQ(t.stmt(function, 1), "  async function load(a) {\n    return a;\n  }\n");
}

TEST(WebStatements, RenderMode) {
    Translator t;
    // The trailing semicolon is gone here, because the result is used as an argument or array
    // item.
    EXPECT_EQ(t.stmt(exprStmt(id("count")), 0, true), "state.count");
    // Condition and branches are wrapped in functions so that the runtime can evaluate them when
    // needed. A missing else still has to fill the third argument, and null stands for rendering
    // nothing.
    EXPECT_EQ(t.stmt(std::make_shared<IfStmt>(id("show"), block({exprStmt(str("yes"))}), nullptr, at()), 1, true),
              "  vesk.when(\n    () => show,\n    () => \"yes\",\n    () => null\n  )");
    // The loop variable becomes the first parameter of the callback, and the index comes second
    // under the name _idx.
    EXPECT_EQ(t.stmt(std::make_shared<ForeachStmt>("x", id("xs"), block({exprStmt(id("x"))}), at()), 0, true),
              "vesk.forEach(\n  () => xs,\n  (x, _idx) => x\n)");
    // Several children where one is expected become an array.
    EXPECT_EQ(t.stmt(std::make_shared<IfStmt>(id("a"), block({exprStmt(str("x")), exprStmt(str("y"))}), block({}),
                                              at()),
                     0, true),
              "vesk.when(\n  () => a,\n  () => [\n  \"x\",\n  \"y\"\n],\n  () => null\n)");
    // Statements among rendered children run in place and render nothing.
    EXPECT_EQ(t.stmt(std::make_shared<VarDeclStmt>("x", "int", num("1"), at()), 1, true),
              "  (() => {\n    let x = 1;\n    return null;\n  })()");
}

// Goes through the real parser, unlike the tests above, with an if that has two children, a loop,
// an element without children and an empty text all nested in one div.
TEST(WebStatements, CompiledProgramsHaveNoDanglingForms) {
    // Bodies the language leaves open (empty route, empty text, bare return) must still give whole expressions.
    Compiled c("component App:\n    state on = true\n    div:\n        if on:\n            p:\n                \"a\"\n"
               "            p:\n                \"b\"\n        for: x in [1, 2]:\n            \"{x}\"\n"
               "            br\n        \"\"\n");
    // The two paragraphs under the if must be gathered into one array.
    EXPECT_TRUE(contains(c.body, "() => [\n"));
    // An arrow followed directly by a line end or a comma would have no body, which is a syntax
    // error that stops the whole script from loading.
    EXPECT_FALSE(contains(c.body, "() => \n"));
    EXPECT_FALSE(contains(c.body, "() => ,"));
}
