/*
 * Checks the line, column, byte offset and length that the lexer gives to its tokens, and how file
 * paths and source texts are recorded. The table renders each token through where(), EndOfFile
 * included, so the zero-length tokens at the end of input are covered as well.
 */
#include "LexerTestSupport.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

std::string locations(const std::string& text) {
    std::string out;
    // The loop range is a member of the temporary Lexed, which keeps the whole object alive until
    // the loop ends.
    for (const Token& t : lex(text).tokens) {
        if (!out.empty())
            out += ' ';
        out += std::string(tokenTypeName(t.type)) + "@" + where(t);
    }
    return out;
}

} // namespace

// A Newline has length 1 when it stands for a line break and 0 when the end of input supplies it.
// After a line comment it covers the comment without the break: "// hi" gives offset 2 and length
// 5, and the next line starts at offset 8. A tab counts as one column.
TEST(LexerLocations, Table) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "EndOfFile@1:1@0+0"},
        {"x", "Identifier@1:1@0+1 Newline@1:2@1+0 EndOfFile@1:2@1+0"},
        {"x\n", "Identifier@1:1@0+1 Newline@1:2@1+1 EndOfFile@2:1@2+0"},
        {"let\n", "Let@1:1@0+3 EndOfFile@2:1@4+0"},
        {"\tx", "Identifier@1:2@1+1 Newline@1:3@2+0 EndOfFile@1:3@2+0"},
        {"\"\xC3\xA9\" x", "StringLiteral@1:1@0+4 Identifier@1:6@5+1 Newline@1:7@6+0 EndOfFile@1:7@6+0"},
        {"\"a\nb\" c", "StringLiteral@1:1@0+5 Identifier@2:4@6+1 Newline@2:5@7+0 EndOfFile@2:5@7+0"},
        {"x // hi\ny", "Identifier@1:1@0+1 Newline@1:3@2+5 Identifier@2:1@8+1 Newline@2:2@9+0 EndOfFile@2:2@9+0"},
        {"a += 10", "Identifier@1:1@0+1 PlusAssign@1:3@2+2 IntegerLiteral@1:6@5+2 Newline@1:8@7+0 EndOfFile@1:8@7+0"},
        {"/* \n */ 1.25", "FloatLiteral@2:5@8+4 Newline@2:9@12+0 EndOfFile@2:9@12+0"},
        // A leading byte-order mark is skipped: offsets keep counting it, columns do not.
        {"\xEF\xBB\xBFx y", "Identifier@1:1@3+1 Identifier@1:3@5+1 Newline@1:4@6+0 EndOfFile@1:4@6+0"},
        {"\xEF\xBB\xBF", "EndOfFile@1:1@3+0"},
        {"x\n\xEF\xBB\xBF", "Identifier@1:1@0+1 Newline@1:2@1+1 Error@2:1@2+3 EndOfFile@2:4@5+0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locations(c.text), c.expected) << c.text;
}

TEST(LexerLocations, TokensShareTheInternedPath) {
    Lexed r = lex("a b", "dir/../same.vesk");
    EXPECT_EQ(r.tokens[0].location.file, r.tokens[1].location.file);
    // The path is kept as given; the ".." is not resolved.
    EXPECT_EQ(r.tokens[0].location.file.str(), "dir/../same.vesk");
}

TEST(LexerLocations, TheLexerRegistersItsTextReplacingAnEarlierOne) {
    DiagnosticEngine engine;
    // Neither lexer is run, so the stored text can only come from the constructors.
    Lexer first("old", FilePath("m.vesk"), engine);
    Lexer second("new text", FilePath("m.vesk"), engine);
    // Checked before the subscript below, which on a standard map would create a missing entry.
    ASSERT_EQ(engine.sources.count("m.vesk"), 1u);
    EXPECT_EQ(engine.sources["m.vesk"], "new text");
}
