/*
 * Checks how the parser handles declarations, including how it recovers from malformed ones. Table
 * rows give a source, the expected errors as code@line:column and the expected tree as text; all
 * of them run through one parameterised test. The tests after the tables inspect what that text
 * leaves out: node locations and flags, messages and notes, web mode, and the cursor operations on
 * the token list. Many rows pin what remains after an error, so a change in recovery alters their
 * trees even when valid programs still parse the same.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::testing {
namespace {

// Adds no state; it only ties the test to the parameter type. Each INSTANTIATE_TEST_SUITE_P below
// runs the same body with its own group of rows.
class Declarations : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Declarations, Parse) { expectParse(GetParam()); }

// A missing annotation becomes the type unknown and the initialiser is still parsed, while a
// missing colon is reported but the type after it is used. A tuple pattern with no "=" and nothing
// usable after it holds a null initialiser. When no name follows let, the declaration is dropped
// and parsing resumes at the offending token, so "let 5 = x" leaves the assignment (= 5 x).
INSTANTIATE_TEST_SUITE_P(Variables, Declarations, ::testing::Values(
    ParseCase{"let x: int = 5", "", "(let x int 5)"},
    ParseCase{"let x: int", "", "(let x int)"},
    ParseCase{"let x = 5", "E0010@1:7", "(let x unknown 5)"},
    ParseCase{"let x int = 5", "E0010@1:7", "(let x int 5)"},
    ParseCase{"let (a: int, b) = pair", "", "(let (a:int b:) pair)"},
    ParseCase{"let (\n  a,\n  b\n) = t", "", "(let (a: b:) t)"},
    ParseCase{"let (a, b,) = t", "E0011@1:11", "(let (a: b:) t)"},
    ParseCase{"let (a, b)\nfoo", "E1001@1:11 E1002@2:1", "(let (a: b:) <null>); foo"},
    ParseCase{"let (a, b) t", "E1001@1:12", "(let (a: b:) t)"},
    ParseCase{"let 5 = x", "E0011@1:5", "(= 5 x)"},
    ParseCase{"let x: int = 1 2", "E1002@1:16", "(let x int 1); 2"}));

// Both array forms give the same type: [int][] and [int[]] print as int[][], and bool prints as
// Boolean. Empty parentheses or angle brackets get one unknown element along with the error. A
// missing closing bracket is reported at the next token and parsing continues as if it were there.
// A token that cannot start a type is not consumed, so "null = b" is parsed again as a statement.
INSTANTIATE_TEST_SUITE_P(Annotations, Declarations, ::testing::Values(
    ParseCase{"let a: Map<string, List<int>> = m", "", "(let a Map<string, List<int>> m)"},
    ParseCase{"let a: [(int, string)] = m", "", "(let a (int, string)[] m)"},
    ParseCase{"let a: List<int[]>[] = m", "", "(let a List<int[]>[] m)"},
    ParseCase{"let a: bool = b\nlet c: Boolean = d", "", "(let a Boolean b); (let c Boolean d)"},
    ParseCase{"let a: float = b\nlet c: string = d\nlet e: void = f\nlet g: any = h", "",
              "(let a float b); (let c string d); (let e void f); (let g any h)"},
    ParseCase{"let a: () = b", "E0013@1:9", "(let a (unknown) b)"},
    ParseCase{"let a: (int) = b", "", "(let a (int) b)"},
    ParseCase{"let a: int[][] = b\nlet b: [int][] = c\nlet c: [int[]] = d", "",
              "(let a int[][] b); (let b int[][] c); (let c int[][] d)"},
    ParseCase{"let a: List<> = b", "E0013@1:13", "(let a List<unknown> b)"},
    ParseCase{"let a: int<string> = b", "", "(let a int<string> b)"},
    ParseCase{"let a: Future<(int, List<string>)>[] = b", "", "(let a Future<(int, List<string>)>[] b)"},
    ParseCase{"let a: List<int = b", "E1001@1:16", "(let a List<int> b)"},
    ParseCase{"let a: (int, string = b", "E1001@1:20", "(let a (int, string) b)"},
    ParseCase{"let a: [int = b", "E1001@1:12", "(let a int[] b)"},
    ParseCase{"let a: int[ = b", "E1001@1:12", "(let a int[] b)"},
    // ">=" is one token, so it does not close the generic part
    ParseCase{"let a: List<int>= b", "E1001@1:16", "(let a List<int>); b"},
    ParseCase{"let a: null = b", "E0013@1:8", "(let a unknown); (= null b)"}));

// A missing return type is reported at the brace and void is assumed. Without a function name the
// declaration is abandoned, and what follows is read as ordinary statements: "async f(): void { }"
// leaves an empty tuple and a block. In "@test 5" the 5 is taken for the keyword, so the missing
// name is reported one column later, at the Newline in column 8.
INSTANTIATE_TEST_SUITE_P(Functions, Declarations, ::testing::Values(
    ParseCase{"function f(a: int, b: string): void { }", "", "(function f [a:int b:string] void {})"},
    ParseCase{"function f(\n  a: int,\n  b: string\n): void { }", "", "(function f [a:int b:string] void {})"},
    ParseCase{"function f(a: int, ): void { }", "E0021@1:20", "(function f [a:int] void {})"},
    ParseCase{"function f(a, b: int): void { }", "E1001@1:13", "(function f [a:unknown b:int] void {})"},
    ParseCase{"function f() { }", "E0020@1:14", "(function f [] void {})"},
    ParseCase{"fn f(x: int): int { return x }", "", "(function f [x:int] int {(return x)})"},
    ParseCase{"function f(): int\n{\n  return 1\n}", "", "(function f [] int {(return 1)})"},
    ParseCase{"async function f(): void { }", "", "(async-function f [] void {})"},
    ParseCase{"async f(): void { }", "E0022@1:8",
              "(tuple); {}"},
    ParseCase{"function (x: int): void { }", "E0022@1:10",
              "x; {}"},
    ParseCase{"@test\nfunction t(): void { }", "", "(test-function t [] void {})"},
    ParseCase{"@test async function t(): void { }", "", "(test-async-function t [] void {})"},
    ParseCase{"@skip function f(): void { }", "E0080@1:2", "(function f [] void {})"},
    ParseCase{"@ 5", "E1001@1:3", "5"},
    ParseCase{"@test 5", "E0022@1:8", ""},
    // after "@test" whatever token follows is taken for the keyword
    ParseCase{"@test\nlet x: int = 1", "E1001@2:6 E1001@2:15",
              "(test-function x [] int {1})"},
    ParseCase{"@test @test function t(): void { }", "E1001@1:13 E1001@1:35",
              "(test-function test [] void {(function t [] void {})})"},
    // an unknown annotation does not skip the line break after it
    ParseCase{"@skip\nfunction g(): void { }", "E0080@1:2 E1001@2:10",
              "(fn [g:(unknown)] void {})"}));

// A comma yields no Newline, so after "use a," the parser meets let on the next line where a
// module name should be, and the whole use is dropped. A semicolon after the comma is accepted.
// The word string is a keyword and not a name, so the path in "use std/string" stops after the
// slash, and the error points there.
INSTANTIATE_TEST_SUITE_P(Use, Declarations, ::testing::Values(
    ParseCase{"use math", "", "(use math)"},
    ParseCase{"Use math", "", "(use math)"},
    ParseCase{"use a, b", "", "(use a b)"},
    ParseCase{"use a,;", "", "(use a)"},
    ParseCase{"use a,", "E1002@1:7", "(use a)"},
    ParseCase{"use a,\nlet x: int = 1", "E0050@2:1", "(let x int 1)"},
    ParseCase{"use my-lib/utils.core", "", "(use my-lib/utils.core)"},
    ParseCase{"use \"lib/x.vesk\"", "", "(use lib/x.vesk)"},
    ParseCase{"use lib/\"x.vesk\"", "", "(use lib/x.vesk)"},
    ParseCase{"use a/", "E1002@1:7", "(use a/)"},
    ParseCase{"use a, , b", "E0050@1:8", "b"},
    ParseCase{"use 5", "E0050@1:5", "5"},
    ParseCase{"use std/string", "E1002@1:9", "(use std/)"},
    ParseCase{"use math x", "E1002@1:10", "(use math); x"}));

// A class without a name is dropped and its braces are parsed as a plain block. A destructuring
// let in a class body leaves no member and no error. @test on a method is reported, but the method
// stays as an ordinary function. For an unclosed body, the second position is that of the opening
// brace, column 9.
INSTANTIATE_TEST_SUITE_P(Classes, Declarations, ::testing::Values(
    ParseCase{"class P {\n  let x: int = 0\n  function get(): int { return x }\n}", "",
              "(class P (let x int 0) (function get [] int {(return x)}))"},
    ParseCase{"Class P\n{\n}", "", "(class P)"},
    ParseCase{"class P { let a: int; let b: int }", "", "(class P (let a int) (let b int))"},
    ParseCase{"class P { async fn f(): void { } }", "", "(class P (async-function f [] void {}))"},
    ParseCase{"class P extends Q { }", "E1001@1:9", "(class P)"},
    ParseCase{"class P { let (a, b) = t }", "", "(class P)"},
    ParseCase{"class P { let 5 }", "E0011@1:15", "(class P)"},
    ParseCase{"class { }", "E0030@1:7", "{}"},
    ParseCase{"class P { @test function f(): void {} }", "E0031@1:11",
              "(class P (function f [] void {}))"},
    ParseCase{"class P { let x: int", "E1001@1:21 @1:9", "(class P (let x int))"}));

// Empty statements and the Newline tokens of comments leave no nodes. A stray closing brace is
// reported and skipped, so the declaration on the next line is still parsed.
INSTANTIATE_TEST_SUITE_P(Program, Declarations, ::testing::Values(
    ParseCase{"", "", ""},
    ParseCase{"\n\n// only a comment\n/* and another */\n", "", ""},
    ParseCase{";", "", ""},
    ParseCase{"{ ; }", "", "{}"},
    ParseCase{"}", "E0005@1:1", ""},
    ParseCase{"let x: int = 1 }\nlet y: int = 2", "E0005@1:16", "(let x int 1); (let y int 2)"}));

TEST(DeclarationParsing, LocationsAndFlags) {
    Parsed parsed("// header\nlet x: int = 1\nasync fn f(p: int): void { }\nlet (a, b) = t\n");
    ASSERT_EQ(parsed.messages(), "");
    EXPECT_EQ(parsed.program->location.line, 1u); // the first token, a comment's Newline
    auto& statements = parsed.program->statements;
    ASSERT_EQ(statements.size(), 3u);
    // The cast yields null when the node is of another kind, so each one is asserted before its
    // fields are read.
    auto variable = std::dynamic_pointer_cast<VarDeclStmt>(statements[0]);
    ASSERT_TRUE(variable);
    EXPECT_EQ(variable->location.line, 2u);
    // Still null although the source names a type: parsing alone does not fill this field, nor
    // functionType below.
    EXPECT_EQ(variable->declaredType, nullptr);
    auto function = std::dynamic_pointer_cast<FunctionDeclStmt>(statements[1]);
    ASSERT_TRUE(function);
    EXPECT_TRUE(function->isAsync);
    EXPECT_FALSE(function->isTest);
    EXPECT_EQ(function->location.column, 7u); // the "fn" after "async"
    ASSERT_EQ(function->parameters.size(), 1u);
    // In "async fn f(p: int): void { }" the fn begins at column 7, p at 12 and the opening brace
    // at 26.
    EXPECT_EQ(function->parameters[0].location.column, 12u);
    EXPECT_EQ(function->functionType, nullptr);
    EXPECT_EQ(function->body->location.column, 26u);
    auto destructuring = std::dynamic_pointer_cast<DestructuringVarDeclStmt>(statements[2]);
    ASSERT_TRUE(destructuring);
    ASSERT_EQ(destructuring->bindings.size(), 2u);
    EXPECT_EQ(destructuring->bindings[1].location.line, 4u);
    // In the source, a stands at column 6 and b at 9.
    EXPECT_EQ(destructuring->bindings[1].location.column, 1u); // every binding sits at "let"
}

TEST(DeclarationParsing, MessagesAndNotes) {
    // Each line breaks a different rule. Getting exactly one message per line, in source order,
    // shows that recovery neither swallows the next declaration nor adds follow-up errors.
    Parsed parsed("let x = 5\nfunction f() { }\n@skip function g(): void { }\nclass { }\nuse 5\n");
    EXPECT_EQ(parsed.messages(),
              "E0010 variable declaration missing explicit type annotation\n"
              "E0020 function 'f' must specify an explicit return type (e.g. ': void' or ': int')\n"
              "E0080 unknown annotation '@skip'\n"
              "E0030 expected class name\n"
              "E0050 expected module name after 'use'\n");
    // Asserted first because the next two checks index into the notes.
    ASSERT_EQ(parsed.engine.diagnostics[0].notes.size(), 1u);
    EXPECT_EQ(parsed.engine.diagnostics[0].notes[0].label, "help");
    EXPECT_EQ(parsed.engine.diagnostics[0].notes[0].message, "Vesk requires explicit typing: 'let x: <type> = <value>'");
    // Notes are optional: the second diagnostic is the missing return type, whose hint is part of
    // the message itself.
    EXPECT_TRUE(parsed.engine.diagnostics[1].notes.empty());
}

TEST(DeclarationParsing, UseWebSwitchesWebModeOn) {
    struct Case {
        const char* source;
        bool web;
    };
    // The name has to be web or Web as a whole, so web/ui does not count, but it may stand
    // anywhere in the list. The last row shows that the mode stays on even when a later entry of
    // the same use is invalid.
    for (const Case& c : {Case{"use web", true}, Case{"use Web", true}, Case{"use math, web", true},
                          Case{"use web/ui", false}, Case{"use math", false}, Case{"use web, 5", true}}) {
        DiagnosticEngine engine;
        Lexer lexer(c.source, FilePath("t.vesk"), engine);
        // The parser is built by hand because webMode is read from it after parsing.
        Parser parser(lexer.tokenize(), engine);
        parser.parseProgram();
        EXPECT_EQ(parser.webMode, c.web) << c.source;
    }
    // After "use web" a tag line is markup.
    Parsed parsed("use web\ndiv: \"x\"\n");
    EXPECT_EQ(parsed.tree(), "(use web); <div {(text 'x')}>");
}

TEST(CursorOperations, ClampAtTheEnd) {
    DiagnosticEngine engine;
    Lexer lexer("a b", FilePath("t.vesk"), engine);
    Parser parser(lexer.tokenize(), engine); // a b Newline EndOfFile
    EXPECT_EQ(parser.previous().lexeme, "a"); // the first token before anything is consumed
    // An offset past the end gives the last token, even at the largest 64-bit value.
    EXPECT_EQ(parser.peek(1000).type, TokenType::EndOfFile);
    EXPECT_EQ(parser.peek(UINT64_MAX).type, TokenType::EndOfFile);
    // A match returns the token and moves on. The mismatch on the next line reports its message,
    // returns the token it is standing on and does not move, so current is still 1 afterwards.
    EXPECT_EQ(parser.consume(TokenType::Identifier, "m", "E1001").lexeme, "a");
    EXPECT_EQ(parser.consume(TokenType::IntegerLiteral, "expected a number", "E1001").lexeme, "b");
    EXPECT_EQ(parser.current, 1u);
    // Steps over b and the Newline, which leaves the cursor on EndOfFile at index 3.
    parser.advance();
    parser.advance();
    EXPECT_TRUE(parser.isAtEnd());
    // At the end, check() and match() refuse even EndOfFile, so code that looks for the end must
    // use isAtEnd().
    EXPECT_FALSE(parser.check(TokenType::EndOfFile));
    EXPECT_FALSE(parser.match(TokenType::EndOfFile));
    uint64_t end = parser.current;
    EXPECT_EQ(parser.advance().type, TokenType::Newline); // stays, returns the token before
    EXPECT_EQ(parser.current, end);
    parser.consumeStatementEnd(); // on the line of the error before: an echo, not reported
    // The one entry is the failed consume() from above.
    ASSERT_EQ(engine.diagnostics.size(), 1u);
    EXPECT_EQ(engine.diagnostics[0].message, "expected a number");

    // The counterpart with a new engine: the same call at the same position, but with no earlier
    // error on that line, does report E1002.
    DiagnosticEngine fresh;
    Lexer again("a b", FilePath("t.vesk"), fresh);
    Parser atEnd(again.tokenize(), fresh);
    for (int i = 0; i < 3; ++i) atEnd.advance();
    atEnd.consumeStatementEnd();
    ASSERT_EQ(fresh.diagnostics.size(), 1u);
    EXPECT_EQ(fresh.diagnostics[0].code, "E1002");

    // With an empty vector there is no token to fall back on, yet the parser must report the end
    // and return an empty program.
    Parser lone(std::vector<Token>{}, engine); // a caller's own vector without EndOfFile
    EXPECT_TRUE(lone.isAtEnd());
    EXPECT_TRUE(lone.parseProgram()->statements.empty());
}

// Skipping ends after a line break or a semicolon, or in front of certain keywords. let is one of
// them, but try is not, so "a b try c" is skipped up to z on the next line.
TEST(CursorOperations, SynchronizeStopsAtLineStartsAndStatementKeywords) {
    struct Case {
        const char* source;
        const char* stopsAt;
    };
    for (const Case& c : {Case{"a b c\nd", "d"}, Case{"a b let x", "let"}, Case{"a b try c\nz", "z"},
                          Case{"a; b", "b"}, Case{"a", ""}}) {
        DiagnosticEngine engine;
        Lexer lexer(c.source, FilePath("t.vesk"), engine);
        Parser parser(lexer.tokenize(), engine);
        parser.synchronize();
        // An empty stopsAt means that the end of input is expected. The end is tested first, so a
        // parser that ran too far fails against the named token instead of comparing lexemes.
        if (parser.isAtEnd()) EXPECT_EQ(std::string(c.stopsAt), "") << c.source;
        else EXPECT_EQ(parser.peek().lexeme, c.stopsAt) << c.source;
    }
}

} // namespace
} // namespace vesk::testing
