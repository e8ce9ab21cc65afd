#include "runtime/interpreter/StringComparison.h"

#include <gtest/gtest.h>

#include <string>

using namespace vesk;

namespace {

// Every length up to past the widest loaded word, equal texts and texts that differ in one byte
// at each position (a high byte too), and texts of different lengths sharing a prefix: the
// comparison agrees with the standard one everywhere.
TEST(StringComparison, SameTextAgreesWithStandardEquality) {
    for (size_t n = 0; n <= 40; ++n) {
        std::string a;
        for (size_t i = 0; i < n; ++i) a += char('a' + i % 26);
        std::string b = a;
        EXPECT_TRUE(sameText(a, b)) << n;
        EXPECT_TRUE(textsCompare<TokenType::EqualEqual>(a, b)) << n;
        EXPECT_FALSE(textsCompare<TokenType::NotEqual>(a, b)) << n;
        for (size_t at = 0; at < n; ++at) {
            for (char changed : {char('A'), char(0xE9)}) {
                std::string c = a;
                c[at] = changed;
                EXPECT_FALSE(sameText(a, c)) << n << " at " << at;
                EXPECT_TRUE(textsCompare<TokenType::NotEqual>(c, a)) << n << " at " << at;
            }
        }
        std::string longer = a + "z";
        EXPECT_FALSE(sameText(a, longer)) << n;
        EXPECT_FALSE(sameText(longer, a)) << n;
    }
}

// The texts are read only within their lengths: views into a larger buffer compare by the
// bytes they hold, whatever follows them.
TEST(StringComparison, SameTextReadsOnlyTheViewedBytes) {
    std::string buffer = "int;float;intx;in";
    std::string_view first(buffer.data(), 3);
    std::string_view third(buffer.data() + 10, 3);
    std::string_view last(buffer.data() + 15, 2);
    EXPECT_TRUE(sameText(first, third));
    EXPECT_TRUE(sameText(last, std::string_view("in")));
    EXPECT_FALSE(sameText(first, std::string_view(buffer.data() + 10, 4)));
}

} // namespace
