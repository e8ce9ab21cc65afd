/*
 * Compares the complete JavaScript literal, quotes included, that jsString() makes from raw text.
 */
#include "web/JsString.h"

#include <gtest/gtest.h>

using vesk::jsString;

TEST(JsString, EscapesEverythingThatWouldEndOrBreakTheLiteral) {
    // The line separators U+2028 and U+2029 are escaped but their neighbour U+2027 is kept. A
    // backslash before a brace disappears, while one at the end is doubled.
    std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain ü", "\"plain ü\""},
        {"\"", "\"\\\"\""},
        {"\\", "\"\\\\\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x1f\x7f", "\"\\u001f\\u007f\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
        {"\xE2\x80\xA7", "\"\xE2\x80\xA7\""},
        {"brace \\{x\\}", "\"brace {x}\""},
        {"ends with \\", "\"ends with \\\\\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(jsString(in), out);
}
