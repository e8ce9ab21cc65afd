/*
 * Feeds generated text to the JSON reader, the regex engine and the codecs, and checks properties
 * instead of fixed answers. Each test seeds its own generator, so its inputs do not depend on the
 * other tests. A failure can be repeated by running the same test with the same standard library.
 */
#include <gtest/gtest.h>

#include <random>

#include "stdlib/text/Encoding.h"
#include "stdlib/text/Regex.h"

using vesk::stdlib::Encoding;
using vesk::stdlib::JsonType;
using vesk::stdlib::Regex;

namespace {

// The length is drawn from 0 to maxLength inclusive. The alphabet must not be empty, since size()
// - 1 would wrap around; it may contain a zero byte.
std::string randomText(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
    return text;
}

} // namespace

// Any text either parses to a value whose compact form parses back to the same form, or
// fails with a message and Null.
TEST(RandomInput, JsonParseNeverMisbehaves) {
    std::mt19937 random(12345);
    std::string alphabet = "[]{},:\"\\/-+.eE0123456789tfnrulsabu \n\t\x01\xc3\xa9";
    alphabet += '\0';
    for (int i = 0; i < 20000; ++i) {
        std::string text = randomText(random, alphabet, 40);
        std::string error;
        auto value = Encoding::jsonParse(text, &error);
        // Trailing text is only a warning and the value before it is usable, so that case goes on
        // to the round trip.
        if (!error.empty() && error != "Unexpected trailing characters") {
            EXPECT_EQ(value.type, JsonType::Null) << text;
            continue;
        }
        std::string written = Encoding::jsonStringify(value, i % 3);
        std::string again;
        // The comparison is with the first written form, not the input, because writing
        // normalises: "007" becomes "7". The indent cycles through 0, 1 and 2 and must be the same
        // on both sides.
        EXPECT_EQ(Encoding::jsonStringify(Encoding::jsonParse(written, &again), i % 3), written) << text;
        EXPECT_EQ(again, "") << written;
    }
}

// Random patterns either fail to compile or run to an answer; none may crash.
TEST(RandomInput, RegexNeverMisbehaves) {
    std::mt19937 random(777);
    const std::string patternAlphabet = "ab()[]{}|*+?.^$\\-,0123dws";
    for (int i = 0; i < 3000; ++i) {
        std::string pattern = randomText(random, patternAlphabet, 12);
        std::string text = randomText(random, "ab,-0 \n", 30);
        Regex regex(pattern, i % 2 ? "i" : "");
        if (!regex.valid) {
            EXPECT_FALSE(regex.error.empty());
            continue;
        }
        auto found = regex.search(text);
        // test() and search() are separate entry points and must agree on whether there is a
        // match.
        EXPECT_EQ(regex.test(text), found.has_value()) << pattern << " on " << text;
        for (const auto& match : regex.searchAll(text))
            EXPECT_EQ(text.substr(static_cast<size_t>(match.start), static_cast<size_t>(match.length)), match.value);
        // The results of these last two calls are not checked; they only have to return. The limit
        // for split cycles through -1, 0, 1 and 2.
        regex.replaceAll(text, "<$&$1$`>");
        regex.split(text, i % 4 - 1);
    }
}

TEST(RandomInput, CodecsRoundTrip) {
    std::mt19937 random(99);
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 0 to 64 reach each base64 padding case. The URL and HTML round trips also
        // need the encoders to escape their own markers, '%', '+' and '&', or the decoders would
        // alter them.
        std::string bytes = randomText(random, all, 64);
        EXPECT_EQ(Encoding::base64Decode(Encoding::base64Encode(bytes)), bytes);
        EXPECT_EQ(Encoding::base64UrlDecode(Encoding::base64UrlEncode(bytes)), bytes);
        EXPECT_EQ(Encoding::hexDecode(Encoding::hexEncode(bytes)), bytes);
        EXPECT_EQ(Encoding::urlDecode(Encoding::urlEncode(bytes)), bytes);
        EXPECT_EQ(Encoding::htmlUnescape(Encoding::htmlEscape(bytes)), bytes);
    }
}
