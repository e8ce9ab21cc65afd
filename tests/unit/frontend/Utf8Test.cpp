/*
 * Runs the UTF-8 repair and validity functions over one table that pairs each input with its
 * expected repaired form.
 */
#include "frontend/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace vesk;

TEST(Utf8, EveryByteThatStartsNoCharacterBecomesOneReplacement) {
    struct Case {
        std::string text;
        std::string valid;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
        {std::string("\0\x7F", 2), std::string("\0\x7F", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toValidUtf8(c.text), c.valid);
        // A row with equal columns is valid input, so the table needs no flag: "plain" must pass,
        // while "\xE2\x82" differs from its two replacements and must be reported invalid.
        EXPECT_EQ(isValidUtf8(c.text), c.text == c.valid);
        EXPECT_TRUE(isValidUtf8(toValidUtf8(c.text)));
    }
}
