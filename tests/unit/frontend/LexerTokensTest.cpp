/*
 * Checks how the lexer splits valid source into tokens: keywords, operators, numbers, string
 * escapes and the Newline tokens that mark the end of a statement. The tables compare the output
 * of kinds(), in which a final Newline appears only if the last token can end a statement.
 * Lexemes, lengths and the absence of errors are checked on the Lexed result where the kinds do
 * not show them.
 */
#include "LexerTestSupport.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

// Pins both ends of two runs of values, 15 to 48 and 49 to 82. With consecutive numbering, one
// kind added between Let and Cleanup would move Cleanup to 49 and Arrow to 50, and this test would
// fail.
TEST(TokenTypes, ValuesAreFixed) {
    EXPECT_EQ(tokenTypeValue(TokenType::EndOfFile), 0);
    EXPECT_EQ(tokenTypeValue(TokenType::Void), 14);
    EXPECT_EQ(tokenTypeValue(TokenType::Let), 15);
    EXPECT_EQ(tokenTypeValue(TokenType::Cleanup), 48);
    EXPECT_EQ(tokenTypeValue(TokenType::Arrow), 49);
    EXPECT_EQ(tokenTypeValue(TokenType::At), 82);
    EXPECT_EQ(tokenTypeName(TokenType::PlusAssign), "PlusAssign");
    EXPECT_EQ(tokenTypeSpelling(TokenType::PercentAssign), "%=");
}

struct KindCase {
    const char* text;
    const char* expected;
};

TEST(Lexer, Keywords) {
    // Several spellings share a kind: fn and function, class and Class, use and Use, bool and
    // Boolean. Rows ending in throw or void get a Newline, while those ending in new, case or
    // cleanup do not.
    KindCase cases[] = {
        {"let fn function class Class new", "Let Function Function Class Class New"},
        {"if else while do for foreach switch match case default", "If Else While Do For Foreach Switch Match Case Default"},
        {"break continue return use Use not try catch finally throw", "Break Continue Return Use Use Not Try Catch Finally Throw Newline"},
        {"async await component state effect style route global js when cleanup",
         "Async Await Component State Effect Style Route Global Js When Cleanup"},
        {"true false null int float string Boolean bool void", "True False Null Int Float String Bool Bool Void Newline"},
        // Other capitalisations and longer words are names.
        {"Fn Bool Int True USE func trueish _let let1", "Identifier(Fn) Identifier(Bool) Identifier(Int) Identifier(True) "
                                                     "Identifier(USE) Identifier(func) Identifier(trueish) "
                                                     "Identifier(_let) Identifier(let1) Newline"},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(kinds(c.text), c.expected) << c.text;
}

TEST(Lexer, KeywordLexemesKeepTheirSpelling) {
    Lexed r = lex("Use use Class Boolean");
    // Four keywords, the Newline after Boolean and EndOfFile. The kind no longer tells Use from
    // use, so the lexeme is where the spelling survives.
    ASSERT_EQ(r.tokens.size(), 6u);
    EXPECT_EQ(r.tokens[0].lexeme, "Use");
    EXPECT_EQ(r.tokens[1].lexeme, "use");
    EXPECT_EQ(r.tokens[2].lexeme, "Class");
    EXPECT_EQ(r.tokens[3].lexeme, "Boolean");
}

TEST(Lexer, OperatorsTakeTheLongestSpelling) {
    // The lexer takes the longest operator at each position and then starts again: "x...y" gives
    // DotDot and Dot, and "===" gives EqualEqual and Assign.
    KindCase cases[] = {
        {"+ ++ += - -- -= ->", "Plus PlusPlus PlusAssign Minus MinusMinus MinusAssign Arrow"},
        {"* *= / /= % %=", "Star StarAssign Slash SlashAssign Percent PercentAssign"},
        {"= == != < <= > >=", "Assign EqualEqual NotEqual Less LessEqual Greater GreaterEqual"},
        {"&& || . ..", "AndAnd OrOr Dot DotDot"},
        {"( ) { } [ ] : , ; @", "LeftParen RightParen LeftBrace RightBrace LeftBracket RightBracket Colon Comma Semicolon At"},
        {"+++", "PlusPlus Plus"},
        {"a->b", "Identifier(a) Arrow Identifier(b) Newline"},
        {"x...y", "Identifier(x) DotDot Dot Identifier(y) Newline"},
        {"===", "EqualEqual Assign"},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(kinds(c.text), c.expected) << c.text;
}

TEST(Lexer, OperatorLexemesAreTheirSpelling) {
    // The input ends in @, which cannot end a statement, so no Newline token joins the comparison.
    for (const Token& t : lex("+= -> .. @").tokens)
        if (t.type != TokenType::EndOfFile)
            EXPECT_EQ(t.lexeme, tokenTypeSpelling(t.type));
}

TEST(Lexer, Numbers) {
    // A dot belongs to a number only when digits stand on both sides of it and the number has no
    // dot yet. So "1." is an integer and a Dot, "1..2" keeps its DotDot, and "1.5.3" stops after
    // 1.5. Letters directly after digits start a new token without an error.
    KindCase cases[] = {
        {"42", "IntegerLiteral(42) Newline"},
        {"3.14", "FloatLiteral(3.14) Newline"},
        {"1.", "IntegerLiteral(1) Dot"},
        {"1..2", "IntegerLiteral(1) DotDot IntegerLiteral(2) Newline"},
        {"1.5.3", "FloatLiteral(1.5) Dot IntegerLiteral(3) Newline"},
        {".5", "Dot IntegerLiteral(5) Newline"},
        {"12abc", "IntegerLiteral(12) Identifier(abc) Newline"},
        {"007", "IntegerLiteral(007) Newline"},
        {"1.x", "IntegerLiteral(1) Dot Identifier(x) Newline"},
    };
    for (const KindCase& c : cases) {
        Lexed r = lex(c.text);
        EXPECT_EQ(kinds(r.tokens), c.expected) << c.text;
        EXPECT_FALSE(r.engine.hasErrors) << c.text;
    }
}

TEST(Lexer, StringEscapes) {
    struct Case {
        // A backslash before an ordinary letter disappears, so \q becomes q, but before a brace it
        // stays in the value. A line break inside the quotes is kept, with or without a backslash
        // in front.
        std::string text, value;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\"b")", "a\"b"},
        {R"("a\\b")", "a\\b"},
        {R"("\n\r\t")", "\n\r\t"},
        {R"("\q")", "q"},
        {R"("\{x\}")", "\\{x\\}"},
        {"\"a\\\nb\"", "a\nb"},
        {"\"two\nlines\"", "two\nlines"},
        {"\"\"", ""},
        {"\"h\xC3\xA9\"", "h\xC3\xA9"},
    };
    for (const Case& c : cases) {
        Lexed r = lex(c.text);
        // The string, its Newline and EndOfFile; a literal split in two would fail here before the
        // first token is examined.
        ASSERT_EQ(r.tokens.size(), 3u) << c.text;
        EXPECT_EQ(r.tokens[0].type, TokenType::StringLiteral) << c.text;
        EXPECT_EQ(r.tokens[0].lexeme, c.value) << c.text;
        // The length covers the source text, quotes and backslashes included: "\q" takes 4 bytes
        // although its value is a single character.
        EXPECT_EQ(r.tokens[0].location.length, c.text.size()) << c.text;
        EXPECT_FALSE(r.engine.hasErrors);
    }
    // Kept out of the table because a value written as the literal "\0" would convert to an empty
    // std::string; the expected text needs an explicit length.
    Lexed nul = lex(R"("\0")");
    EXPECT_EQ(nul.tokens[0].lexeme, std::string(1, '\0'));
}

TEST(Lexer, NewlinesOnlyAfterTokensThatEndAStatement) {
    // Blank lines add nothing after the first Newline. A line comment yields a Newline even with
    // no statement before it, so two comment lines give two, yet "x // note" has just one. A ! not
    // followed by = hides the rest of its line and leaves no Newline of its own. Block comments do
    // not nest, and line breaks inside them yield no token.
    KindCase cases[] = {
        {"let\nx", "Let Identifier(x) Newline"},
        {"a +\nb", "Identifier(a) Plus Identifier(b) Newline"},
        {"a,\nb", "Identifier(a) Comma Identifier(b) Newline"},
        {"f(\nb", "Identifier(f) LeftParen Identifier(b) Newline"},
        {"a =\nb", "Identifier(a) Assign Identifier(b) Newline"},
        {")\n]\n}\n", "RightParen Newline RightBracket Newline RightBrace Newline"},
        {">\n++\n--\n", "Greater Newline PlusPlus Newline MinusMinus Newline"},
        {"break\ncontinue\nreturn\nthrow\n", "Break Newline Continue Newline Return Newline Throw Newline"},
        {"1\n2.5\n\"s\"\ntrue\nnull\nvoid\n", "IntegerLiteral(1) Newline FloatLiteral(2.5) Newline StringLiteral(s) Newline True "
                                              "Newline Null Newline Void Newline"},
        {"x\n\n\n\n", "Identifier(x) Newline"},
        {"\n\nx", "Identifier(x) Newline"},
        {"else\n", "Else"},
        {"<\n", "Less"},
        {"x // note", "Identifier(x) Newline"},
        {"// one\n// two\n", "Newline Newline"},
        {"// first\nx", "Newline Identifier(x) Newline"},
        {"! a comment\nx", "Identifier(x) Newline"},
        {"x != y", "Identifier(x) NotEqual Identifier(y) Newline"},
        {"x!", "Identifier(x) Newline"},
        {"/* a\n */ x", "Identifier(x) Newline"},
        {"x /* a\n b */", "Identifier(x) Newline"},
        {"/**/", ""},
        {"/* /* */ x", "Identifier(x) Newline"},
        {"a\r\nb\r\n", "Identifier(a) Newline Identifier(b) Newline"},
    };
    for (const KindCase& c : cases) {
        Lexed r = lex(c.text);
        EXPECT_EQ(kinds(r.tokens), c.expected) << c.text;
        EXPECT_FALSE(r.engine.hasErrors) << c.text;
    }
}

TEST(Lexer, EveryNewlineLexemeIsBackslashN) {
    // The three Newlines have different origins: the line break after a, the comment after b and
    // the end of input after d.
    for (const Token& t : lex("a\nb // c\nd").tokens)
        if (t.type == TokenType::Newline)
            EXPECT_EQ(t.lexeme, "\\n");
}
