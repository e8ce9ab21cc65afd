/*
 * Feeds malformed source to the lexer and compares the tokens and the diagnostics it produces with
 * exact expected text. Short inputs share one table, while number limits, the printed form of an
 * error, a flood of errors and the newline rule have tests of their own. An input is always lexed
 * with a new engine, so errors cannot carry over from one to the next. Most expectations use the
 * string formats built by kinds() and errors(), so a change to either helper changes what is
 * demanded here.
 */
#include "LexerTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace vesk;
using namespace vesk::test;

// The fields are std::string because one row holds a NUL byte: its text is built with an explicit
// length of 3, where a plain C string would end after the first letter.
struct ErrorCase {
    std::string text;
    // Compared with kinds(), which leaves EndOfFile out, so an input that yields no other token,
    // such as an unterminated comment alone, expects an empty string.
    std::string tokens;
    // Columns and lengths count bytes. In the row with a three-byte character, a is column 1, the
    // character fills 2 to 4 and b is 5, so the $ is reported at 1:6.
    std::string diagnostics;
};

TEST(LexerErrors, Table) {
    // An error does not stop the lexer, so later tokens and errors appear in the same row. Rows
    // ending in an Error token have no final Newline, but a literal that is too large keeps its
    // kind and still gets one. An unterminated string is measured from its opening quote in source
    // bytes, while its lexeme holds the decoded text: a quote, ab and a lone backslash give length
    // 4 and lexeme ab.
    ErrorCase cases[] = {
        {"a&b", "Identifier(a) Error(&) Identifier(b) Newline", "E0002 1:2+1 unexpected character '&'"},
        {"a|b", "Identifier(a) Error(|) Identifier(b) Newline", "E0002 1:2+1 unexpected character '|'"},
        {"#", "Error(#)", "E0002 1:1+1 unexpected character '#'"},
        {"x = 'c'", "Identifier(x) Assign Error(') Identifier(c) Error(')",
         "E0002 1:5+1 unexpected character ''' | E0002 1:7+1 unexpected character '''"},
        // A character outside ASCII is one error that quotes it whole; a byte that begins no
        // UTF-8 character is one error naming its value, so no message holds a piece of one.
        {"\xC3\xA9", "Error(\xC3\xA9)", "E0002 1:1+2 unexpected character '\xC3\xA9'"},
        {"let caf\xC3\xA9: int = 1", "Let Identifier(caf) Error(\xC3\xA9) Colon Int Assign IntegerLiteral(1) Newline",
         "E0002 1:8+2 unexpected character '\xC3\xA9'"},
        {"a\xE2\x82\xAC" "b$", "Identifier(a) Error(\xE2\x82\xAC) Identifier(b) Error($)",
         "E0002 1:2+3 unexpected character '\xE2\x82\xAC' | E0002 1:6+1 unexpected character '$'"},
        {"\xF0\x9F\x98\x80", "Error(\xF0\x9F\x98\x80)", "E0002 1:1+4 unexpected character '\xF0\x9F\x98\x80'"},
        {"\xA9", "Error(\xA9)", "E0002 1:1+1 unexpected byte 0xA9 (not UTF-8 text)"},
        // A lead byte cut short, an overlong form, a surrogate, a code point past U+10FFFF.
        {"\xE2\x82x", "Error(\xE2) Error(\x82) Identifier(x) Newline",
         "E0002 1:1+1 unexpected byte 0xE2 (not UTF-8 text) | E0002 1:2+1 unexpected byte 0x82 (not UTF-8 text)"},
        {"\xC0\xAF", "Error(\xC0) Error(\xAF)",
         "E0002 1:1+1 unexpected byte 0xC0 (not UTF-8 text) | E0002 1:2+1 unexpected byte 0xAF (not UTF-8 text)"},
        {"\xED\xA0\x80", "Error(\xED) Error(\xA0) Error(\x80)",
         "E0002 1:1+1 unexpected byte 0xED (not UTF-8 text) | E0002 1:2+1 unexpected byte 0xA0 (not UTF-8 text) | "
         "E0002 1:3+1 unexpected byte 0x80 (not UTF-8 text)"},
        {"\xF4\x90\x80\x80", "Error(\xF4) Error(\x90) Error(\x80) Error(\x80)",
         "E0002 1:1+1 unexpected byte 0xF4 (not UTF-8 text) | E0002 1:2+1 unexpected byte 0x90 (not UTF-8 text) | "
         "E0002 1:3+1 unexpected byte 0x80 (not UTF-8 text) | E0002 1:4+1 unexpected byte 0x80 (not UTF-8 text)"},
        {"\xC3", "Error(\xC3)", "E0002 1:1+1 unexpected byte 0xC3 (not UTF-8 text)"},
        {std::string("a\0b", 3), "Identifier(a) Error(" + std::string(1, '\0') + ") Identifier(b) Newline",
         "E0002 1:2+1 unexpected character '" + std::string(1, '\0') + "'"},
        {"\f\v", "Error(\f) Error(\v)", "E0002 1:1+1 unexpected character '\f' | E0002 1:2+1 unexpected character '\v'"},
        {"x\n\"abc", "Identifier(x) Newline Error(abc)", "E0003 2:1+4 unterminated string literal"},
        {"\"ab\\", "Error(ab)", "E0003 1:1+4 unterminated string literal"},
        {"\"a\\nb", "Error(a\nb)", "E0003 1:1+5 unterminated string literal"},
        {"/*/", "", "E0001 1:1+3 unterminated multi-line comment"},
        {"x /* a\nb", "Identifier(x) Newline", "E0001 1:3+6 unterminated multi-line comment"},
        {"99999999999999999999", "IntegerLiteral(99999999999999999999) Newline",
         "E0004 1:1+20 integer literal '99999999999999999999' is too large"},
        {"9223372036854775808", "IntegerLiteral(9223372036854775808) Newline",
         "E0004 1:1+19 integer literal '9223372036854775808' is too large"},
    };
    for (const ErrorCase& c : cases) {
        Lexed r = lex(c.text);
        EXPECT_EQ(kinds(r.tokens), c.tokens) << c.text;
        EXPECT_EQ(errors(r.engine), c.diagnostics) << c.text;
        // The flag is read apart from the list that errors() prints, so matching text alone would
        // not show that it was set.
        EXPECT_TRUE(r.engine.hasErrors) << c.text;
        // kinds() drops EndOfFile, so the comparison above cannot tell whether the stream still
        // ends with it.
        EXPECT_EQ(r.tokens.back().type, TokenType::EndOfFile);
    }
}

TEST(LexerErrors, NumbersAtTheEdgeOfTheirRange) {
    // The first entry is the largest signed 64-bit integer, 2^63 - 1. The second is the same value
    // behind leading zeros, so the limit has to depend on the value and not on the number of
    // digits.
    const char* fine[] = {"9223372036854775807", "00000000000000000000009223372036854775807", "0",
                          "1.7976931348623157", "0.00000000000000000000000000000000000000000000000001"};
    for (const char* text : fine)
        EXPECT_FALSE(lex(text).engine.hasErrors) << text;

    // This is 10^309, beyond the largest double of about 1.8 * 10^308. The ".0" makes it a float
    // literal, and the text is 1 + 309 + 2 = 312 bytes long, which is the length expected in the
    // diagnostic.
    std::string bigFloat = "1" + std::string(309, '0') + ".0";
    Lexed big = lex(bigFloat);
    EXPECT_EQ(errors(big.engine), "E0004 1:1+" + std::to_string(bigFloat.size()) + " float literal '" + bigFloat +
                                      "' is too large");
    // 18 digits and 291 zeros make 309 digits before the point, which is 1.7976931348623157 *
    // 10^308.
    std::string maxFloat = "179769313486231570" + std::string(291, '0') + ".0"; // just under the largest double
    EXPECT_FALSE(lex(maxFloat).engine.hasErrors);
    // The value is 10^-401, while the smallest positive double is about 4.9 * 10^-324.
    std::string tiny = "0." + std::string(400, '0') + "1"; // rounds to zero, which is not an error
    EXPECT_FALSE(lex(tiny).engine.hasErrors);
}

TEST(LexerErrors, TheExampleOfAnUnexpectedCharacterPrintsAsDocumented) {
    DiagnosticEngine engine;
    // Constructing the lexer also stores the text in the engine under this path, which gives the
    // engine the source line it has to quote.
    Lexer lexer("fn main() {\n}\nlet $x = 5\n", FilePath("main.vesk"), engine);
    lexer.tokenize();
    std::ostringstream out;
    engine.printAll(out);
    // The caret stands under column 5: one blank follows the bar, as on the source line, and then
    // four more for "let ".
    EXPECT_EQ(out.str(), "error[E0002]: unexpected character '$'\n"
                         "  --> main.vesk:3:5\n"
                         "   |\n"
                         " 3 | let $x = 5\n"
                         "   |     ^\n"
                         "\n");
}

TEST(LexerErrors, BinaryDataIsReportedBoundedly) {
    std::string junk;
    // 7919 is odd, so any 256 consecutive values of i produce each byte value once. The data is
    // the same on every run, and the largest product, about 1.58 * 10^9, still fits a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        junk += static_cast<char>((i * 7919) % 256);
    Lexed r = lex(junk);
    EXPECT_TRUE(r.engine.hasErrors);
    EXPECT_EQ(r.tokens.back().type, TokenType::EndOfFile);
    // The engine keeps the first errors of the file and one line counting the rest.
    const size_t kept = DiagnosticEngine::MAX_ERRORS_PER_FILE;
    // Must hold before front() and back() are used, and it fixes the size of the list however many
    // errors the input causes.
    ASSERT_EQ(r.engine.diagnostics.size(), kept + 1);
    EXPECT_EQ(r.engine.diagnostics.front().code, "E0002");
    // errorCount() includes the errors that were not kept. The subtraction is unsigned, so a total
    // below kept would wrap to a huge number.
    const uint64_t hidden = r.engine.errorCount() - kept;
    // A large remainder shows that lexing went on long after the list was full.
    EXPECT_GT(hidden, 10000u);
    // The limit is spelled out as 100 here, while kept is read from the constant, so the two have
    // to agree.
    EXPECT_EQ(r.engine.diagnostics.back().message,
              std::to_string(hidden) + " more errors in this file not shown (only the first 100 are reported)");
}

TEST(LexerErrors, AfterAnErrorTokenNoNewlineFollows) {
    // The line break after & yields nothing because an Error token does not end a statement. The
    // single Newline comes from the end of input after b.
    EXPECT_EQ(kinds("a &\nb"), "Identifier(a) Error(&) Identifier(b) Newline");
}
