/*
 * Runs tables of cursor positions, document addresses, hover words and numbers through small
 * helpers and compares the results. Input that cannot be served gets a plain answer, such as an
 * empty string, a null pointer or a clamped number, and the tables fix which one.
 */
#include "editor/lsp/Diagnostics.h"
#include "editor/lsp/Hover.h"
#include "editor/lsp/TextPositions.h"
#include "editor/protocol/JsonFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk::lsp;
using vesk::stdlib::JsonValue;

// A cursor directly after a word still belongs to it: in "a.b" position 1 gives a and position 2
// gives b. The bytes of é end a word, so the x before it is found alone.
TEST(TextPositions, WordAtPosition) {
    struct Case {
        const char* text;
        int line, character;
        const char* word;
    } cases[] = {
        {"let x: int = 5", 0, 5, "x"},      {"let x: int = 5", 0, 0, "let"},  {"let x: int = 5", 0, 2, "let"},
        {"a.b", 0, 1, "a"},                 {"a.b", 0, 2, "b"},               {"foo\r\nbar", 0, 3, "foo"},
        {"foo\nbar", 1, 3, "bar"},          {"foo\n", 1, 0, ""},              {"foo", 0, 4, ""},
        {"foo", -1, 0, ""},                 {"foo", 0, -1, ""},               {"a + b", 0, 2, ""},
        {"x\xc3\xa9y", 0, 1, "x"},          {"", 0, 0, ""},                   {"\n\nword", 2, 4, "word"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getWordAtPosition(c.text, c.line, c.character), c.word) << c.text << " " << c.character;
}

// Blanks on either side of the dot are ignored. For "Point . " at 8, the blank at 7, the dot at 6
// and the blank at 5 lie between cursor and name. Other text after the dot gives an empty result,
// as in "Point.le".
TEST(TextPositions, IdentifierBeforeDot) {
    struct Case {
        const char* text;
        int character;
        const char* identifier;
    } cases[] = {
        {"Point.", 6, "Point"}, {"Point . ", 8, "Point"}, {"Point.le", 8, ""}, {"a.b.", 4, "b"},
        {"foo().", 6, ""},      {"xs[0].", 6, ""},        {"3.", 2, "3"},      {".", 1, ""},
        {"p.", 0, ""},          {"p.", 3, ""},            {"\tp\t.\t", 5, "p"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getIdentifierBeforeDot(c.text, 0, c.character), c.identifier) << c.text;
    EXPECT_EQ(getIdentifierBeforeDot("a\np.", 1, 2), "p");
    EXPECT_EQ(getIdentifierBeforeDot("p.", 1, 2), "");
}

TEST(Diagnostics, DocumentPathDecodesPercentEscapesOnly) {
    EXPECT_EQ(documentPath("file:///tmp/a%20b/c+d.vesk"), "/tmp/a b/c+d.vesk");
    EXPECT_EQ(documentPath("file:///x%2Fy%2b"), "/x/y+");
    EXPECT_EQ(documentPath("file:///bad%zz%4"), "/bad%zz%4"); // not escapes: copied, no NUL bytes
    EXPECT_EQ(documentPath("untitled:Untitled-1"), "untitled:Untitled-1");
    EXPECT_EQ(documentPath("file://"), "");
}

TEST(Hover, FixedTableWords) {
    EXPECT_EQ(tableHoverText("h3"), "**h3**: Section heading HTML element.");
    EXPECT_EQ(tableHoverText("ol"), "**ol**: List HTML element.");
    EXPECT_EQ(tableHoverText("class"), tableHoverText("Class"));
    EXPECT_EQ(tableHoverText("Future").substr(0, 13), "**Future<T>**");
    EXPECT_EQ(tableHoverText("h7"), "");
    // The case of a word matters: class and Class both have an entry, Div has none.
    EXPECT_EQ(tableHoverText("Div"), "");
}

TEST(JsonFields, FieldsAndNumbersFromThePeer) {
    using namespace vesk::editor;
    JsonValue object = makeObject({{"k", makeNumber(5)}, {"k", makeStringVal("later")}, {"s", makeStringVal("x")}});
    EXPECT_EQ(getField(JsonValue::makeArray({}), "k"), nullptr);
    EXPECT_EQ(getField(makeStringVal("k"), "k"), nullptr);
    ASSERT_NE(getField(object, "k"), nullptr);
    EXPECT_EQ(getField(object, "k")->numberValue, 5);
    EXPECT_EQ(getStringField(object, "k", "fallback"), "fallback"); // only the first "k" counts
    EXPECT_EQ(getStringField(object, "s", ""), "x");
    EXPECT_EQ(truncateToInt32(7.9), 7);
    EXPECT_EQ(truncateToInt32(-7.9), -7);
    // Converting a double outside the target range is undefined in C++, so the helper has to clamp
    // before it casts.
    EXPECT_EQ(truncateToInt32(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncateToInt32(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncateToInt32(std::nan("")), 0);
    EXPECT_EQ(truncateToInt64(1e300), std::numeric_limits<int64_t>::max());
    // This literal is 2^63, one more than the largest int64_t. That maximum itself rounds to 2^63
    // as a double, so a check with > would let the value through to the cast.
    EXPECT_EQ(truncateToInt64(9.2233720368547758e18), std::numeric_limits<int64_t>::max());
}
