/*
 * Checks how statements parse, from assignments and conditionals to loops, switch, match, try,
 * return and throw. Every table row goes through expectParse with its source, expected diagnostics
 * and dumped tree, so broken input is tested both for what it reports and for what survives. The
 * tests at the end cover what the rows do not show: the locations of nodes and the wording of
 * messages.
 */
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::testing {
namespace {

class Statements : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Statements, Parse) { expectParse(GetParam()); }

// An assignment takes a single "=", so "a = b = c" is cut at the second one: E1002 at column 7,
// then c as a statement of its own. The target is not checked here, as "5 = x" shows. For an
// unclosed "{", 1:2 is the end of input and 1:1 the brace itself.
INSTANTIATE_TEST_SUITE_P(ExpressionsAndAssignments, Statements, ::testing::Values(
    ParseCase{"x = 1;;", "", "(= x 1)"},
    ParseCase{"x = 1\nx += 2\na.b[0] = 3\nf(x)\n5 = x", "",
              "(= x 1); (+= x 2); (= ([] (. a b) 0) 3); (call f x); (= 5 x)"},
    ParseCase{"x -= 1; x *= 2; x /= 3; x %= 4", "", "(-= x 1); (*= x 2); (/= x 3); (%= x 4)"},
    ParseCase{"x =\n5", "", "(= x 5)"},
    ParseCase{"x =", "E0005@1:4", "(= x <null>)"},
    ParseCase{"a = b = c", "E1002@1:7", "(= a b); c"},
    ParseCase{"a b", "E1002@1:3", "a; b"},
    ParseCase{"{ a }\n{ }", "", "{a}; {}"},
    ParseCase{"{", "E1001@1:2 @1:1", "{}"}));

// An else on the next line still belongs to its if, so the newline after "}" must not end the
// statement at once. Colon bodies end where the indentation does: c() at the margin falls outside.
// When "a()" is read as markup the tag takes only a, so the error is at "(" and the brackets
// remain as an empty tuple.
INSTANTIATE_TEST_SUITE_P(Conditionals, Statements, ::testing::Values(
    ParseCase{"if x { a() } else if y { b() } else { c() }", "",
              "(if x {(call a)} else (if y {(call b)} else {(call c)}))"},
    ParseCase{"if x { a() }\nelse { b() }", "", "(if x {(call a)} else {(call b)})"},
    ParseCase{"if x { a() }\nb()", "", "(if x {(call a)}); (call b)"},
    ParseCase{"if: x { }", "", "(if x {})"},
    ParseCase{"if x > 0:\n  go()\n  stop()\nc()", "", "(if (> x 0) {(call go); (call stop)}); (call c)"},
    ParseCase{"if x:\n  go()\nelse:\n  stop()", "", "(if x {(call go)} else {(call stop)})"},
    // "a" is a tag name: in a colon body the line is markup
    ParseCase{"if x:\n  a()", "E1002@2:4", "(if x {<a>; (tuple)})"},
    // markup lines inside a colon body, even outside web mode
    ParseCase{"if x:\n  p = 5", "E1002@2:5", "(if x {<p>; 5})"}));

// A parenthesis after while encloses the whole condition. In "while (a) && b { }" the "&&" at
// column 11 stands where the body's brace is expected; the body then takes in b and the braces and
// runs to the end of input, hence the second error at column 19. With "foreach 5:" there is no
// variable name, so no loop node is made and the rest parses as separate statements.
INSTANTIATE_TEST_SUITE_P(Loops, Statements, ::testing::Values(
    ParseCase{"while (i < 10) { }\nwhile i < 10 { }", "", "(while (< i 10) {}); (while (< i 10) {})"},
    ParseCase{"while: i { }", "", "(while i {})"},
    ParseCase{"while (a) && b { }", "E1001@1:11 E1001@1:19",
              "(while a {b; {}})"},
    ParseCase{"while (a { }", "E1001@1:9", "(while a {})"},
    ParseCase{"do { } while (x)\n", "", "(do {} while x)"},
    ParseCase{"do { x() }\nwhile x", "", "(do {(call x)} while x)"},
    ParseCase{"do { } while x y", "E1002@1:16", "(do {} while x); y"},
    ParseCase{"do { } x", "E1001@1:8", "(do {} while x)"},
    ParseCase{"for (let i: int = 0; i < 3; i += 1) { }", "", "(for (let i int 0) (< i 3) (+= i 1) {})"},
    ParseCase{"for (let (a, b) = p; a; ) { }", "", "(for (let (a: b:) p) a <null> {})"},
    ParseCase{"for (i = 0; ; i++) { }", "", "(for (= i 0) <null> (++post i) {})"},
    ParseCase{"for (=; ; ) { }", "E0005@1:6", "(for <null> <null> <null> {})"},
    ParseCase{"for (;;) { }", "", "(for <null> <null> <null> {})"},
    ParseCase{"for i = 0; i; i { }", "E1001@1:5", "(for (= i 0) i i {})"},
    ParseCase{"for (a b; c) { }", "E1001@1:8", "(for a b c {})"},
    ParseCase{"for: item in items { }", "", "(foreach item items {})"},
    ParseCase{"for: item of items { }", "E1001@1:11 E1001@1:23", "(foreach item of {items; {}})"},
    ParseCase{"for: item in items key = item.id { }", "", "(foreach item items {})"},
    ParseCase{"for: item in items key item { }", "E1001@1:24", "(foreach item items {})"},
    ParseCase{"for: 5 in items { }", "E1001@1:6 E1001@1:20",
              "(foreach 5 5 {in; items; {}})"},
    ParseCase{"for: item in items:\n  li: \"{item}\"", "", "(foreach item items {<li {(text {item})}>})"},
    ParseCase{"foreach n: nums { }", "", "(foreach n nums {})"},
    ParseCase{"foreach n nums { }", "E1001@1:11", "(foreach n nums {})"},
    ParseCase{"foreach 5: nums { }", "E0040@1:9", "5; nums; {}"},
    ParseCase{"while x { break; continue }", "", "(while x {(break); (continue)})"},
    ParseCase{"break 5", "E1002@1:7", "(break); 5"}));

// A switch needs parentheses around its subject, a match does not. A label directly followed by
// another gets an empty block, so "case 1: case 2: x" yields (case 1 {}). A match pattern accepts
// "+" but stops before "<": "case a < b:" is reported at column 18, where the colon was expected,
// and b moves into the body.
INSTANTIATE_TEST_SUITE_P(SwitchAndMatch, Statements, ::testing::Values(
    ParseCase{"switch (x) { case 1: a(); case 2: b(); default: c() }", "",
              "(switch x (case 1 {(call a)}) (case 2 {(call b)}) (default {(call c)}))"},
    ParseCase{"switch (x) {\n  case 1:\n    a()\n  default:\n    b()\n  case 2:\n    c()\n}", "",
              "(switch x (case 1 {(call a)}) (default {(call b)}) (case 2 {(call c)}))"},
    ParseCase{"switch (x) { case 1: a() case 2: b() }", "E1002@1:26",
              "(switch x (case 1 {(call a)}) (case 2 {(call b)}))"},
    ParseCase{"switch (x) { case 1: ; }", "", "(switch x (case 1 {}))"},
    ParseCase{"switch (x) { case 1: case 2: x }", "", "(switch x (case 1 {}) (case 2 {x}))"},
    ParseCase{"switch (x) { foo }", "E0041@1:14", "(switch x)"},
    ParseCase{"switch x { }", "E1001@1:8", "(switch x)"},
    ParseCase{"switch (x) { case 1 a }", "E1001@1:21", "(switch x (case 1 {a}))"},
    ParseCase{"switch (x) { default a }", "E1001@1:22", "(switch x (default {a}))"},
    ParseCase{"switch (x) { case 1: a", "E1001@1:23 @1:12", "(switch x (case 1 {a}))"},
    ParseCase{"match x { case 1, 2: a(); case 3..5: b(); case _: c() }", "",
              "(match x (case 1 2 {(call a)}) (case (.. 3 5) {(call b)}) (case _ {(call c)}))"},
    ParseCase{"match (x) { }", "", "(match x)"},
    ParseCase{"match x { case 1, 5..9, _: y }", "", "(match x (case 1 (.. 5 9) _ {y}))"},
    ParseCase{"match x {\n  case a + 1:\n    y\n    z\n  case \"s\": w\n}", "",
              "(match x (case (+ a 1) {y; z}) (case \"s\" {w}))"},
    ParseCase{"match x { case a < b: y }", "E1001@1:18",
              "(match x (case a {b; y}))"},
    ParseCase{"match x { foo }", "E0070@1:11", "(match x)"},
    ParseCase{"match (x { }", "E1001@1:9", "(match x)"},
    ParseCase{"match x case", "E1001@1:9 E1001@1:13", "(match x (case {}))"}));

// The first braces after catch are read as holding the variable name: "catch {err} { }" binds err,
// and empty ones fall back to the name error. A lone "catch { }" is therefore left without a body,
// which gives E0081 just past the input. A return takes its value only from its own line, so an x
// on the next line is a second statement.
INSTANTIATE_TEST_SUITE_P(TryReturnThrow, Statements, ::testing::Values(
    ParseCase{"try { } catch (e: IOError) { }", "", "(try {} catch e:IOError {} finally <null>)"},
    ParseCase{"try { } catch e { }", "", "(try {} catch e: {} finally <null>)"},
    ParseCase{"try { } catch e: string { }", "", "(try {} catch e:string {} finally <null>)"},
    ParseCase{"try { } catch {err} { }", "", "(try {} catch err: {} finally <null>)"},
    ParseCase{"try { } catch { } { }", "", "(try {} catch error: {} finally <null>)"},
    ParseCase{"try { } finally { }", "", "(try {} catch error: <null> finally {})"},
    ParseCase{"try { a() } catch e { b() } finally { c() }", "",
              "(try {(call a)} catch e: {(call b)} finally {(call c)})"},
    ParseCase{"try { } catch { }", "E0081@1:18", "(try {} catch error: <null> finally <null>)"},
    ParseCase{"try { } catch { x }", "E0081@1:20", "(try {} catch x: <null> finally <null>)"},
    ParseCase{"try { }", "E0083@1:1", "(try {} catch error: <null> finally <null>)"},
    ParseCase{"try x", "E0080@1:5", "x"},
    ParseCase{"try { } finally x", "E0082@1:17", "(try {} catch error: <null> finally <null>); x"},
    ParseCase{"try { } catch (e { }", "E1001@1:17", "(try {} catch e: {} finally <null>)"},
    ParseCase{"try:\n  a()\n  b()\ncatch (e):\n  c()\nfinally:\n  d()\nz()", "",
              "(try {(call a); (call b)} catch e: {(call c)} finally {(call d)}); (call z)"},
    ParseCase{"try:\n  a()\nb()", "E0083@1:1", "(try {(call a)} catch error: <null> finally <null>); (call b)"},
    ParseCase{"try:\n  a()\ncatch (e):\n  b()", "", "(try {(call a)} catch e: {(call b)} finally <null>)"},
    // after "catch e:" the next word is read as the type
    ParseCase{"try:\n  a()\ncatch e:\n  b()", "E0081@4:4", "(try {(call a)} catch e:b <null> finally <null>); (tuple)"},
    ParseCase{"try:\n  a()\ncatch:\n  b()", "", "(try {(call a)} catch error: {(call b)} finally <null>)"},
    ParseCase{"return", "", "(return)"},
    ParseCase{"{ return }", "", "{(return)}"},
    ParseCase{"{ return; }", "", "{(return)}"},
    ParseCase{"return\nx", "", "(return); x"},
    ParseCase{"return x + 1", "", "(return (+ x 1))"},
    ParseCase{"throw", "", "(throw)"},
    ParseCase{"{ throw }", "", "{(throw)}"},
    ParseCase{"throw new Error(\"x\")", "", "(throw (new Error \"x\"))"},
    ParseCase{"return 1 2", "E1002@1:10", "(return 1); 2"}));

TEST(StatementParsing, LocationsOfStatements) {
    Parsed parsed("  x = 1\nif a { }\nfor: i in xs { }\ntry:\n  b\nfinally:\n  c\nmatch m { case 1..2: d }\n");
    // Fatal, because after an error the statements indexed below could be different ones.
    ASSERT_EQ(parsed.messages(), "");
    auto& statements = parsed.program->statements;
    ASSERT_EQ(statements.size(), 5u);
    EXPECT_EQ(statements[0]->location.column, 3u); // the target
    EXPECT_EQ(statements[1]->location.line, 2u);
    // The keyword is for, yet the form with a colon and "in" yields a ForeachStmt.
    auto foreachStmt = std::dynamic_pointer_cast<ForeachStmt>(statements[2]);
    ASSERT_TRUE(foreachStmt);
    EXPECT_EQ(foreachStmt->location.line, 3u);
    auto tryStmt = std::dynamic_pointer_cast<TryCatchStmt>(statements[3]);
    ASSERT_TRUE(tryStmt);
    EXPECT_EQ(tryStmt->tryBlock->location.line, 4u);     // located at "try"
    EXPECT_EQ(tryStmt->finallyBlock->location.line, 6u); // located at "finally"
    auto matchStmt = std::dynamic_pointer_cast<MatchStmt>(statements[4]);
    ASSERT_TRUE(matchStmt);
    ASSERT_EQ(matchStmt->cases.size(), 1u);
    EXPECT_EQ(matchStmt->cases[0].location.column, 11u);
    ASSERT_EQ(matchStmt->cases[0].patterns.size(), 1u);
    // A range is located at its operator, with the 1 before it at column 16. Arithmetic differs:
    // "b * c" is located at b.
    EXPECT_EQ(matchStmt->cases[0].patterns[0]->location.column, 17u); // the ".."
}

TEST(StatementParsing, ColonElseBlockIsLocatedAtTheIf) {
    Parsed parsed("if x:\n  a()\nelse:\n  b()\n");
    auto ifStmt = std::dynamic_pointer_cast<IfStmt>(parsed.first());
    ASSERT_TRUE(ifStmt);
    EXPECT_EQ(ifStmt->thenBranch->location.line, 1u);
    EXPECT_EQ(ifStmt->elseBranch->location.line, 1u);
}

// Four broken lines must give exactly four messages in source order. Each recovery has to end with
// its own line; if the switch ran on into the match, the second message would change or vanish.
TEST(StatementParsing, Messages) {
    Parsed parsed("switch (x) { foo }\nmatch x { bar }\ntry { }\nforeach 1: x { }\n");
    EXPECT_EQ(parsed.messages(),
              "E0041 expected 'case' or 'default' in switch statement\n"
              "E0070 expected 'case' inside match block\n"
              "E0083 'try' statement requires at least a 'catch' or 'finally' block\n"
              "E0040 expected loop variable name in 'foreach'\n"); // the rest of its line echoes it
}

} // namespace
} // namespace vesk::testing
