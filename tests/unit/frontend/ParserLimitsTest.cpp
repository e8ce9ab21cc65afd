/*
 * Drives the parser with extreme input: nesting far past its limit, long flat text that must pass,
 * hand-built trees too deep for recursive destruction, and random text. Helpers generate the
 * sources, and Parsed holds the program and diagnostics that the checks read. Several tests pass
 * mainly by returning, because the failure they look for is a crash, a stack overflow or a hang.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace vesk::testing {
namespace {

std::string repeat(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Each line one column further in than the one before: column-delimited blocks nest.
std::string staircase(const std::string& line, size_t levels) {
    std::string text;
    // Line i is indented by i spaces, so the text grows with the square of the levels: 1500 levels
    // take 1,124,250 spaces, and 100000 would take about five billion. Keep the count low, but
    // above the nesting limit.
    for (size_t i = 0; i < levels; ++i) text += std::string(i, ' ') + line + "\n";
    return text;
}

size_t countCode(const Parsed& parsed, const std::string& code) {
    size_t count = 0;
    for (const Diagnostic& d : parsed.engine.diagnostics) count += d.code == code;
    return count;
}

struct DeepCase {
    const char* name;
    std::string source;
    bool web = false;
};

// Inputs far deeper than any program: each gets exactly one nesting diagnostic and
// nothing that merely echoes the abandoned construct, and neither parsing nor tearing
// down the tree may exhaust the stack.
class TooDeep : public ::testing::TestWithParam<DeepCase> {};

TEST_P(TooDeep, ReportsOnceAndStops) {
    Parsed parsed(GetParam().source, GetParam().web);
    EXPECT_EQ(countCode(parsed, "E0006"), 1u) << GetParam().name << "\n" << parsed.messages().substr(0, 500);
    // Must be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(parsed.engine.diagnostics.empty()) << GetParam().name;
    // Being last shows that the input left after the limit, such as unclosed brackets, added no
    // errors of its own. Earlier diagnostics are allowed.
    EXPECT_EQ(parsed.engine.diagnostics.back().code, "E0006") << GetParam().name;
    EXPECT_TRUE(parsed.engine.hasErrors);
}

// Member, call and index chains belong here although no link encloses the next in the source: in
// "a.b.b" the first access is the operand of the second, so the tree deepens with every link. The
// interpolated row puts its depth inside a string literal, so the limit has to hold there too.
INSTANTIATE_TEST_SUITE_P(Inputs, TooDeep, ::testing::Values(
    DeepCase{"parentheses", repeat("(", 100000)},
    DeepCase{"parenthesised expression", repeat("(", 100000) + "1" + repeat(")", 100000)},
    DeepCase{"brackets", "let a: any = " + repeat("[", 100000)},
    DeepCase{"braces", repeat("{", 100000)},
    DeepCase{"if blocks", repeat("if x {\n", 100000)},
    DeepCase{"prefix operators", "x = " + repeat("-", 100000) + "1"},
    DeepCase{"not chain", "x = " + repeat("not ", 100000) + "1"},
    DeepCase{"await chain", "x = " + repeat("await ", 100000) + "f"},
    DeepCase{"member chain", "a" + repeat(".b", 100000)},
    DeepCase{"call chain", "f" + repeat("()", 100000)},
    DeepCase{"index chain", "a" + repeat("[0]", 100000)},
    DeepCase{"arrow chain", "f = " + repeat("x -> ", 100000) + "x"},
    DeepCase{"lambdas", repeat("f(fn() {", 100000)},
    DeepCase{"array type", "let a: " + repeat("[", 100000) + "int"},
    DeepCase{"generic type", "let a: " + repeat("List<", 100000) + "int"},
    DeepCase{"tuple type", "let a: " + repeat("(", 100000) + "int"},
    DeepCase{"try blocks", staircase("try:", 1500)},
    DeepCase{"switch", repeat("switch (x) { case 1: ", 100000)},
    DeepCase{"web blocks", staircase("div:", 1500), true},
    DeepCase{"colon ifs", staircase("if x:", 1500)},
    DeepCase{"interpolated text", "div: \"" + repeat("{", 100000) + "\"", true},
    DeepCase{"braced attribute", "div onClick={" + repeat("f({", 100000), true},
    DeepCase{"for loops", repeat("for (;;) {", 100000)},
    DeepCase{"while loops", repeat("while x {", 100000)},
    DeepCase{"braced try", repeat("try {", 100000)},
    DeepCase{"match arms", repeat("match x { case 1: ", 100000)},
    DeepCase{"functions", repeat("function f(): void {", 100000)},
    DeepCase{"classes and methods", repeat("class A { function f(): void {", 100000)},
    DeepCase{"lambda initializers", repeat("let f: any = fn(): void {", 100000)},
    DeepCase{"components", repeat("component A {", 100000)},
    DeepCase{"braced elements", repeat("div {", 100000), true},
    DeepCase{"effects and routes", repeat("effect { route \"/\": {", 100000), true},
    DeepCase{"new arguments", "x = " + repeat("new A(", 100000)},
    DeepCase{"parenthesised prefix", "x = " + repeat("-(", 100000)}));

TEST(NestingLimit, NestingJustBelowTheLimitParses) {
    // Each level of parentheses is one level of nesting; the statement adds one more.
    const size_t depth = Parser::MAX_NESTING_DEPTH - 2;
    // With the limit of 1000 that the message test below quotes, depth is 998, and the statement
    // itself makes 999.
    Parsed parens("x = " + repeat("(", depth) + "1" + repeat(")", depth) + "\n");
    EXPECT_EQ(parens.messages(), "");
    Parsed blocks(repeat("{", depth - 1) + repeat("}", depth - 1));
    EXPECT_EQ(blocks.messages(), "");
    Parsed sum("x = 1" + repeat(" + 1", depth - 2) + "\n");
    EXPECT_EQ(sum.messages(), "");
}

TEST(NestingLimit, ChainsAreNotNesting) {
    // Generated code has long flat chains; they are loops in the parser, not nesting.
    Parsed elseIf("if a { }" + repeat(" else if a { }", 20000) + " else { }\n");
    EXPECT_EQ(elseIf.messages(), "");
    ASSERT_EQ(elseIf.program->statements.size(), 1u);
    Parsed sum("x = 1" + repeat("+1", 50000) + "\n");
    EXPECT_EQ(sum.messages(), "");
    Parsed mixed("x = a" + repeat(" < a * b - c", 10000) + " || d" + repeat(" && e", 10000) + "\n");
    EXPECT_EQ(mixed.messages(), "");
    // Each link of an "else if" chain keeps its own condition, in order.
    Parsed three("if a { } else if b { } else if c { } else { }\n");
    // These raw pointers are borrowed from three.program, which lives to the end of the test. An
    // elseBranch holds the next IfStmt directly, without a block around it.
    const auto* first = dynamic_cast<IfStmt*>(three.program->statements.at(0).get());
    ASSERT_NE(first, nullptr);
    const auto* second = dynamic_cast<IfStmt*>(first->elseBranch.get());
    ASSERT_NE(second, nullptr);
    const auto* third = dynamic_cast<IfStmt*>(second->elseBranch.get());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(dynamic_cast<IdentifierExpr*>(second->condition.get())->name, "b");
    EXPECT_EQ(dynamic_cast<IdentifierExpr*>(third->condition.get())->name, "c");
    EXPECT_NE(dynamic_cast<BlockStmt*>(third->elseBranch.get()), nullptr);
}

TEST(NestingLimit, MessageAndLocation) {
    Parsed parsed("x = " + repeat("(", 2000));
    ASSERT_EQ(parsed.engine.diagnostics.size(), 1u);
    const Diagnostic& d = parsed.engine.diagnostics[0];
    EXPECT_EQ(d.code, "E0006");
    EXPECT_EQ(d.message, "code nests too deeply (more than 1000 levels of brackets, blocks or operators)");
    EXPECT_EQ(d.location.line, 1u);
    // The first parenthesis is at column 5. The statement uses one level, so 999 parentheses fill
    // the 1000 allowed and the next, at column 1004, is reported.
    EXPECT_EQ(d.location.column, 5u + 999u); // the first "(" beyond the limit
}

TEST(NestingLimit, WideInputsAreNotLimited) {
    std::string many;
    // Every line opens three brackets and closes them again. If even one level per line were not
    // given back, the count would pass the limit after about a thousand of the 5000 lines.
    for (int i = 0; i < 5000; ++i) many += "let v" + std::to_string(i) + ": int = (1 + 2) * f(a, [b, c])\n";
    Parsed parsed(many);
    EXPECT_EQ(parsed.messages(), "");
    EXPECT_EQ(parsed.program->statements.size(), 5000u);
    Parsed longList("x = [" + repeat("1, ", 100000) + "1]\n");
    EXPECT_EQ(longList.messages(), "");
}

TEST(NestingLimit, LongLinesOfComparisonsStayLinear) {
    // Every "<" after a name starts a look for generic arguments; on one long line that must
    // not rescan the rest of the line each time.
    Parsed calls("f(" + repeat("a < b, ", 50000) + "c)\n");
    EXPECT_EQ(calls.messages(), "");
    Parsed generic("x = " + repeat("g<T>(1) + ", 500) + "1\n");
    EXPECT_EQ(generic.messages(), "");
    // Type arguments are dropped from the dump, so g<T>(1) becomes (call g 1). A "<" would come
    // from a comparison or a <null>.
    EXPECT_EQ(generic.tree().find("<"), std::string::npos) << "every g<T>(1) should be a call";
}

TEST(TreeTeardown, VeryDeepTreeIsReleasedIteratively) {
    // Built by hand, far beyond what the parser produces.
    ExprPtr chain = std::make_shared<IdentifierExpr>("x", SourceLocation());
    // Moving chain into the new node makes that node the sole owner of everything built so far,
    // nested through its left operand.
    for (int i = 0; i < 200000; ++i)
        chain = std::make_shared<BinaryExpr>(TokenType::Plus, std::move(chain),
                                             std::make_shared<LiteralExpr>(LiteralExpr::Int, "1", SourceLocation()),
                                             SourceLocation());
    StmtPtr statement = std::make_shared<ExprStmt>(std::move(chain), SourceLocation());
    for (int i = 0; i < 100000; ++i) {
        StmtList inner;
        inner.push_back(std::move(statement));
        statement = std::make_shared<BlockStmt>(std::move(inner), SourceLocation());
    }
    StmtList top;
    top.push_back(std::move(statement));
    auto program = std::make_shared<Program>(std::move(top), SourceLocation());
    // All handles were moved along, so this drops the last reference to 100000 blocks around
    // 200000 additions. Nested destructor calls would need at least one stack frame per level.
    program.reset(); // must not overflow the stack
    SUCCEED();
}

// Teardown may take apart only what nobody else holds. The pointer is declared outside the inner
// scope to outlive the program; had the release emptied the function's children, the final dump
// would lose its body.
TEST(TreeTeardown, SubtreeKeptByAnotherHolderSurvives) {
    std::shared_ptr<FunctionDeclStmt> kept;
    {
        Parsed parsed("function f(a: int): int {\n  return a + 1\n}\nf(2)\n");
        kept = std::dynamic_pointer_cast<FunctionDeclStmt>(parsed.first());
        ASSERT_TRUE(kept);
    }
    EXPECT_EQ(TreeDump::of(StmtPtr(kept)), "(function f [a:int] int {(return (+ a 1))})");
}

TEST(ParserRobustness, RandomTokenSoupAlwaysTerminates) {
    // Fragments that open and close every construct, shuffled: any mix must end the parse
    // with diagnostics or a tree, never a crash or a hang.
    const std::vector<std::string> pieces = {
        "(", ")", "{", "}", "[", "]", ":", ",", ";", "\n", "  ", "\n    ", ".", "..", "->", "=", "+=", "<", ">",
        "+", "-", "not", "@test", "@", "x", "Card", "div", "\"t {a} x\"", "\"{\"", "1", "2.5", "let", "fn", "class",
        "if", "else", "while", "do", "for", "foreach", "switch", "case", "default", "match", "_", "try", "catch",
        "finally", "return", "throw", "break", "use", "web", "component", "state", "effect", "when", "style",
        "global", "route", "js", "new", "async", "await", "int", "string", "onClick", "class=", "{x += 1}", "in",
    };
    // The standard fixes the output of mt19937 for a given seed, so every run sees the same
    // sources. Plain % keeps that, while the library's distributions may differ between
    // implementations.
    std::mt19937 random(12345);
    for (int round = 0; round < 1000; ++round) {
        std::string source;
        int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            source += pieces[random() % pieces.size()];
            // The space keeps neighbours from fusing, so "-" and ">" do not turn into an arrow.
            source += ' ';
        }
        Parsed parsed(source, round % 2 == 0);
        ASSERT_TRUE(parsed.program) << source;
    }
}

TEST(ParserRobustness, ArbitraryBytes) {
    std::mt19937 random(777);
    for (int round = 0; round < 500; ++round) {
        // The next loop overwrites these zeros, but random bytes can be zero as well, so the
        // source may contain NUL characters.
        std::string source(random() % 300, '\0');
        for (char& c : source) c = static_cast<char>(random() % 256);
        Parsed parsed(source, round % 2 == 1);
        ASSERT_TRUE(parsed.program);
    }
    Parsed empty("");
    EXPECT_TRUE(empty.program->statements.empty());
    EXPECT_EQ(empty.messages(), "");
    Parsed crlf("let x: int = 1\r\nprint(x)\r\n");
    EXPECT_EQ(crlf.messages(), "");
    EXPECT_EQ(crlf.tree(), "(let x int 1); (call print x)");
}

} // namespace
} // namespace vesk::testing
