/*
 * Checks how the parser turns an expression into a tree, and what it reports and keeps when the
 * expression is broken. Well-formed rows run lexer and expression parser directly and compare the
 * dumped tree; error rows go through expectParse as whole statements, so recovery shows too. The
 * dumps carry no source locations, so separate tests read those, and the numeric values of
 * literals, from the nodes.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::testing {
namespace {

struct ShapeCase {
    const char* source;
    const char* tree;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ShapeCase& row, std::ostream* out) { *out << '"' << row.source << '"'; }

class ExpressionShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ExpressionShape, ParsesToTree) {
    // Lexer and parser both report to this engine, so a complaint from either one fails the row at
    // the last check.
    DiagnosticEngine engine;
    Lexer lexer(GetParam().source, FilePath("t.vesk"), engine);
    Parser parser(lexer.tokenize(), engine);
    EXPECT_EQ(TreeDump::of(parser.parseExpression()), GetParam().tree) << GetParam().source;
    // Trailing newlines are not leftovers, but any other unread token means the parser stopped
    // early. The tree alone would not reveal that: "a + 1 b c" still dumps as (+ a 1).
    parser.skipNewlines();
    EXPECT_TRUE(parser.isAtEnd()) << GetParam().source << ": stopped at '" << parser.peek().lexeme << "'";
    EXPECT_FALSE(engine.hasErrors) << GetParam().source;
}

// The dump is in prefix form, so nesting shows binding. In "a + b == c - d * e" the product binds
// first, then the sum and the difference, and == joins them. Equal precedence groups to the left,
// and "not a == b" negates a alone.
INSTANTIATE_TEST_SUITE_P(Precedence, ExpressionShape, ::testing::Values(
    ShapeCase{"a + b * c", "(+ a (* b c))"},
    ShapeCase{"a - b - c", "(- (- a b) c)"},
    ShapeCase{"a || b && c", "(|| a (&& b c))"},
    ShapeCase{"a && b || c && d", "(|| (&& a b) (&& c d))"},
    ShapeCase{"a == b < c", "(== a (< b c))"},
    ShapeCase{"a < b < c", "(< (< a b) c)"},
    ShapeCase{"a * b % c / d", "(/ (% (* a b) c) d)"},
    ShapeCase{"a + b == c - d * e", "(== (+ a b) (- c (* d e)))"},
    ShapeCase{"-x.y", "(- (. x y))"},
    ShapeCase{"not a == b", "(== (not a) b)"},
    ShapeCase{"- - x", "(- (- x))"},
    ShapeCase{"++x", "(++ x)"},
    ShapeCase{"x++", "(++post x)"},
    ShapeCase{"await f()", "(await (call f))"},
    ShapeCase{"(a + b) * c", "(* (+ a b) c)"},
    ShapeCase{"a <= b >= c != d", "(!= (>= (<= a b) c) d)"}));

// Suffixes apply left to right, so in "f(1)(2)[0].x++" the first call is innermost and the
// increment outermost. The hard choice is "<" after a name: "a < b > (c)" is a generic call, with
// b dropped from the dump, because b can be a type. In "a < 1 > (c)" the 1 cannot, so both signs
// stay comparisons.
INSTANTIATE_TEST_SUITE_P(Postfix, ExpressionShape, ::testing::Values(
    ShapeCase{"f(1)(2)[0].x++", "(++post (. ([] (call (call f 1) 2) 0) x))"},
    ShapeCase{"t.0", "(. t 0)"},
    ShapeCase{"f(\n1,\n2\n)", "(call f 1 2)"},
    ShapeCase{"obj.method(a, b)", "(call (. obj method) a b)"},
    ShapeCase{"print { x }", "(call print x)"},
    ShapeCase{"println {}", "(call println)"},
    ShapeCase{"make<int>(3)", "(call make 3)"},
    ShapeCase{"a < b > (c)", "(call a c)"},
    ShapeCase{"make<List<int>>(3)", "(call make 3)"},
    ShapeCase{"make<(int, string)[], Map<string, bool[]>, [int]>(3)", "(call make 3)"},
    ShapeCase{"make<>(3)", "(call make 3)"},
    // Between the brackets of a generic call only types stand; anything else is a comparison.
    ShapeCase{"(a < b) && (c > (d))", "(&& (< a b) (> c d))"},
    ShapeCase{"a < b && c > (d)", "(&& (< a b) (> c d))"},
    ShapeCase{"a < b + 1 > (c)", "(> (< a (+ b 1)) c)"},
    ShapeCase{"a < 1 > (c)", "(> (< a 1) c)"},
    ShapeCase{"a < b.c > (d)", "(> (< a (. b c)) d)"},
    ShapeCase{"f<g<int>(x)>(y)", "(> (< f (call g x)) y)"},
    // keywords name members: a future's finally, regex match, a server's route
    ShapeCase{"f.finally(g)", "(call (. f finally) g)"},
    ShapeCase{"regex.match(s)", "(call (. regex match) s)"},
    ShapeCase{"server.route(p, h)", "(call (. server route) p h)"},
    ShapeCase{"obj.style", "(. obj style)"},
    ShapeCase{"x.new.class.true", "(. (. (. x new) class) true)"}));

// Parentheses make a tuple only when they are empty or hold a comma: "(5)" is 5, but "(5,)" is
// (tuple 5). An arrow lambda gets "any" as parameter and result type, and an expression body is
// wrapped in a return, while an assignment body is not. A fn without a declared result dumps as
// void.
INSTANTIATE_TEST_SUITE_P(Primary, ExpressionShape, ::testing::Values(
    ShapeCase{"()", "(tuple)"},
    ShapeCase{"(5)", "5"},
    ShapeCase{"(5,)", "(tuple 5)"},
    ShapeCase{"(1, \"a\", true)", "(tuple 1 \"a\" true)"},
    ShapeCase{"{}", "null"},
    ShapeCase{"{ x + 1 }", "(+ x 1)"},
    ShapeCase{"[]", "(array)"},
    ShapeCase{"[1,\n 2,\n 3]", "(array 1 2 3)"},
    ShapeCase{"new Box(1, 2)", "(new Box 1 2)"},
    ShapeCase{"new List<int>()", "(new List)"},
    ShapeCase{"x -> x * 2", "(fn [x:any] any {(return (* x 2))})"},
    ShapeCase{"x -> y -> x + y", "(fn [x:any] any {(return (fn [y:any] any {(return (+ x y))}))})"},
    // an assignment after the arrow is the lambda's body: no assignment can target a lambda
    ShapeCase{"e -> name = e.target.value", "(fn [e:any] any {(= name (. (. e target) value))})"},
    ShapeCase{"x -> t %= x + 1", "(fn [x:any] any {(%= t (+ x 1))})"},
    ShapeCase{"x -> y -> a[x] = y", "(fn [x:any] any {(return (fn [y:any] any {(= ([] a x) y)}))})"},
    ShapeCase{"f(x -> a.b += x, 2)", "(call f (fn [x:any] any {(+= (. a b) x)}) 2)"},
    ShapeCase{"fn(a: int, b: int): int { return a + b }", "(fn [a:int b:int] int {(return (+ a b))})"},
    ShapeCase{"function() { }", "(fn [] void {})"},
    ShapeCase{"async fn() { }", "(async-fn [] void {})"},
    ShapeCase{"null", "null"},
    ShapeCase{"false", "false"},
    ShapeCase{"1.5", "1.5"},
    ShapeCase{"\"a {b} c\"", "\"a {b} c\""}));

TEST(ExpressionParsing, LocationsFollowTheirTokens) {
    Parsed parsed("a + b * c\n-x\nx++\nf(1)(2)\n");
    ASSERT_EQ(parsed.program->statements.size(), 4u);
    // Indexes without a bounds check and casts without a type check, so the count above has to be
    // a fatal assertion and each source line must stay a bare expression.
    auto expr = [&](size_t i) { return std::static_pointer_cast<ExprStmt>(parsed.program->statements[i])->expression; };
    auto plus = std::dynamic_pointer_cast<BinaryExpr>(expr(0));
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->location.column, 1u);
    EXPECT_EQ(plus->right->location.column, 5u); // "b * c" starts at b
    // Parsing leaves operator and type unresolved, as 0 and null.
    EXPECT_EQ(plus->resolvedOp, 0);
    EXPECT_EQ(plus->staticType, nullptr);
    auto minus = std::dynamic_pointer_cast<UnaryExpr>(expr(1));
    ASSERT_TRUE(minus);
    EXPECT_TRUE(minus->isPrefix);
    EXPECT_EQ(minus->location.line, 2u);
    EXPECT_EQ(minus->location.column, 1u);
    auto post = std::dynamic_pointer_cast<UnaryExpr>(expr(2));
    ASSERT_TRUE(post);
    EXPECT_FALSE(post->isPrefix);
    EXPECT_EQ(post->location.column, 1u);
    auto call = std::dynamic_pointer_cast<CallExpr>(expr(3));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->location.column, 1u);
    EXPECT_EQ(call->callee->location.column, 1u);
}

TEST(ExpressionParsing, ArrowLambdaLocatedAtItsParameter) {
    Parsed parsed("let f: any = x -> x\n");
    auto decl = std::dynamic_pointer_cast<VarDeclStmt>(parsed.first());
    ASSERT_TRUE(decl);
    auto lambda = std::dynamic_pointer_cast<LambdaExpr>(decl->initializer);
    ASSERT_TRUE(lambda);
    // The 13 characters of "let f: any = " put x at column 14. Lambda, body and parameter all
    // share that position, since no keyword opens an arrow lambda.
    EXPECT_EQ(lambda->location.column, 14u);
    EXPECT_EQ(lambda->body->location.column, 14u);
    ASSERT_EQ(lambda->parameters.size(), 1u);
    EXPECT_EQ(lambda->parameters[0].location.column, 14u);
    EXPECT_EQ(lambda->parameters[0].resolvedType, nullptr);
}

TEST(ExpressionParsing, LiteralValues) {
    struct Case {
        const char* source;
        int64_t intValue;
        double floatValue;
    };
    // INT64_MAX is the largest value the integer field can hold. A field that does not fit the
    // literal's kind stays 0, so the quoted 7 leaves both at 0.
    for (const Case& c : {Case{"9223372036854775807", INT64_MAX, 0}, Case{"0", 0, 0}, Case{"2.5", 0, 2.5},
                          Case{"\"7\"", 0, 0}}) {
        DiagnosticEngine engine;
        Lexer lexer(c.source, FilePath("t.vesk"), engine);
        Parser parser(lexer.tokenize(), engine);
        auto literal = std::dynamic_pointer_cast<LiteralExpr>(parser.parseExpression());
        ASSERT_TRUE(literal) << c.source;
        EXPECT_EQ(literal->intValue, c.intValue) << c.source;
        EXPECT_EQ(literal->floatValue, c.floatValue) << c.source;
    }
    // Out of range: the value stays 0 (the lexer reports the literal).
    EXPECT_EQ(LiteralExpr(LiteralExpr::Int, "9223372036854775808", SourceLocation()).intValue, 0);
    // One followed by 309 zeros is 1e309, beyond the largest double of about 1.8e308; the node
    // then holds 0.0, not infinity.
    EXPECT_EQ(LiteralExpr(LiteralExpr::Float, "1" + std::string(309, '0') + ".0", SourceLocation()).floatValue, 0.0);
}

// Rows give the source, the diagnostics as code@line:column, and the tree kept after recovery. An
// operand that could not be read dumps as <null>: "x +" reports column 4, just past its end, and
// keeps (+ x <null>). In "t.0.1" the text after the dot reads as the single number 0.1, so no
// index is found there.
class ExpressionErrors : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExpressionErrors, ReportsAndRecovers) { expectParse(GetParam()); }

// Whole statements, so each row also shows how the statement recovers after the error.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionErrors, ::testing::Values(
    ParseCase{"t.0.1", "E0060@1:3", "t; 0.1"},
    ParseCase{"a.+", "E0060@1:3", "(+ a <null>)"},
    ParseCase{"a.;", "E0060@1:3", "a"},
    ParseCase{"(1, 2, )", "E0005@1:8", "(tuple 1 2 <null>)"},
    ParseCase{"[1, ]", "E0005@1:5", "(array 1 <null>)"},
    ParseCase{"f(1, )", "E0005@1:6", "(call f 1 <null>)"},
    ParseCase{"f(x = 1)", "E1001@1:4", "(= (call f x) 1)"},
    ParseCase{"a >\nb", "E0005@1:4 E1002@2:1", "(> a <null>); b"},
    ParseCase{"a <\nb", "", "(< a b)"},
    ParseCase{"a < b\n(c)", "", "(< a b); c"},
    ParseCase{"int", "E0005@1:1", ""},
    ParseCase{"x +", "E0005@1:4", "(+ x <null>)"},
    ParseCase{"new 5", "E0061@1:5", "5"},
    ParseCase{"new Map<string, List<int>>()", "E1001@1:26",
              "(new Map (call <null>))"},
    ParseCase{"new X", "E1001@1:6", "(new X <null>)"},
    ParseCase{"new X(1", "E1001@1:8", "(new X 1)"},
    ParseCase{"let v: any = async (x: int) {}", "E1001@1:20", "(let v any (async-fn [x:int] void {}))"},
    ParseCase{"let v: any = fn name(x: int) { }",
              "E1001@1:17 E1001@1:33",
              "(let v any (fn [name:(x)] int {{}}))"},
    ParseCase{"a[1", "E1001@1:4", "([] a 1)"},
    ParseCase{"print { x", "E1001@1:10", "(call print x)"},
    ParseCase{"(a", "E1001@1:3", "a"},
    ParseCase{"(a, b", "E1001@1:6", "(tuple a b)"},
    ParseCase{"[a", "E1001@1:3", "(array a)"},
    // a keyword member ends its line like a name does
    ParseCase{"x = p.finally\ny = 2", "", "(= x (. p finally)); (= y 2)"},
    ParseCase{"p.match", "", "(. p match)"},
    // but only on the line of its dot: a statement keyword on the next line stays one
    ParseCase{"x = t.\nlet y: int = 1", "E0060@2:1", "(= x t); (let y int 1)"}));

TEST(ExpressionParsing, MessagesQuoteTheToken) {
    Parsed parsed("int\n");
    EXPECT_EQ(parsed.messages(), "E0005 unexpected token in expression: 'int'\n");
    Parsed missing("x =");
    EXPECT_EQ(missing.messages(), "E0005 unexpected token in expression: ''\n"); // the E1002 there is an echo
    Parsed member("a.;");
    EXPECT_EQ(member.messages(), "E0060 expected member name or index after '.'\n");
}

// Stopping early is no error at this level: b stays the next token and nothing is reported. In a
// statement such a leftover draws E1002.
TEST(ExpressionParsing, ParseExpressionStopsAfterOneExpression) {
    DiagnosticEngine engine;
    Lexer lexer("a + 1 b c", FilePath("t.vesk"), engine);
    Parser parser(lexer.tokenize(), engine);
    EXPECT_EQ(TreeDump::of(parser.parseExpression()), "(+ a 1)");
    EXPECT_EQ(parser.peek().lexeme, "b");
    EXPECT_FALSE(engine.hasErrors);
}

} // namespace
} // namespace vesk::testing
