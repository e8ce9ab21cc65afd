/*
 * Runs single TOML values, with no key or document around them, through parseValue and compares
 * the result with values built in code. Scalars come first, then texts that must be refused, then
 * arrays and inline tables, and last the limit on nesting. A refused text gives a result that
 * tests false, so the tests look at the value only where they expect one.
 */
#include "vsm/model/Toml.h"

#include <gtest/gtest.h>

using vsm::parseValue;
using vsm::TomlArray;
using vsm::TomlTable;
using vsm::TomlValue;

TEST(TomlValueSyntax, ReadsScalars) {
    struct Case {
        const char* text;
        TomlValue expected;
    };
    // Expected strings show what the reader does beyond copying. A line feed right after the
    // opening triple quotes is dropped. In the text ending in four quotes, the first is content
    // and the last three close the string. A backslash at the end of a line swallows the line end
    // and the blanks that start the next line, so "a \", a line feed and five blanks before "b"
    // read as "a b". Underscores between digits vanish.
    const Case cases[] = {
        {"\"\"", TomlValue("")},
        {"\"a\\\"b\"", TomlValue("a\"b")},
        {"\" a \"", TomlValue(" a ")},
        {"\"a\\nb\\tc\\\\d\\re\\u0041\\bx\\fy\"", TomlValue("a\nb\tc\\d\reA\bx\fy")},
        {"\"\\u00e9\\U0001F600\"", TomlValue("\xC3\xA9\xF0\x9F\x98\x80")},
        {"'C:\\dir\\'", TomlValue("C:\\dir\\")},  // literal strings take backslashes as they are
        {"\"\"\"abc\"\"\"", TomlValue("abc")},
        {"\"\"\"\nline one\nline \"two\"\"\"\"", TomlValue("line one\nline \"two\"")},
        {"\"\"\"a \\\n     b\"\"\"", TomlValue("a b")},
        {"'''\nraw \\n 'quoted'\n'''", TomlValue("raw \\n 'quoted'\n")},
        {"true", TomlValue(true)},
        {"false", TomlValue(false)},
        {"+5", TomlValue(int64_t{5})},
        {"-0", TomlValue(int64_t{0})},
        {"1_000", TomlValue(int64_t{1000})},
        {"0x1F", TomlValue(int64_t{31})},
        {"0xdead_beef", TomlValue(int64_t{0xdeadbeef})},
        {"0o17", TomlValue(int64_t{15})},
        {"0b101", TomlValue(int64_t{5})},
        {"9223372036854775807", TomlValue(int64_t{INT64_MAX})},
        {"-9223372036854775808", TomlValue(int64_t{INT64_MIN})},
    };
    for (const Case& c : cases) {
        auto value = parseValue(c.text);
        // Stops the test at the first text that is refused, since the next line dereferences the
        // value.
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
}

TEST(TomlValueSyntax, RejectsWhatIsNotAValue) {
    // Whatever is not read exactly is refused, never read as something else.
    const char* rejected[] = {"",     "\"",      "\"abc",   "\"ab\\\"", "\"a\" \"b\"", "'abc", "\"a\nb\"", "True",
                              "1.5",  "1e3",     "inf",     "nan",      "007",       "\v5",  "2024-01-01",
                              "07:30:00", "9223372036854775808", "-9223372036854775809", "0x8000000000000000",
                              "1__0", "_1",      "1_",      "+0x1",     "0x",        "0b2",  "\"\\q\"", "\"\\uD800\"",
                              "\"\\u12\"", "\"a\x01\"", "[1, 2", "{a = 1", "[1,,2]", "[,1]", "[,]", "[[1, 2]",
                              "[1, 2]]", "{,a = 1}", "{a = 1,,b = 2}", "{a = 1 b = 2}", "{a}", "{a = 1, a = 2}",
                              "{ = 1}", "+", "-"};
    for (const char* text : rejected) EXPECT_FALSE(parseValue(text)) << text;
}

TEST(TomlValueSyntax, ReadsArraysAndInlineTables) {
    EXPECT_EQ(*parseValue("[]"), TomlValue(TomlArray{}));
    EXPECT_EQ(*parseValue("[ ]"), TomlValue(TomlArray{}));
    // A comma before the closing bracket ends the last element and does not add an empty one, so
    // this array has two elements.
    EXPECT_EQ(*parseValue("[1, 2,]"), TomlValue(TomlArray{int64_t{1}, int64_t{2}}));
    EXPECT_EQ(*parseValue("[\t1 ,\n 2\n]"), TomlValue(TomlArray{int64_t{1}, int64_t{2}}));
    // Commas and brackets inside quotes do not separate or close anything.
    EXPECT_EQ(*parseValue("[\"a,b\", \"c]\"]"), TomlValue(TomlArray{"a,b", "c]"}));

    // Elements may differ in type, and nested arrays and tables keep their place in the order: the
    // array is items[1] and the table items[2].
    auto mixed = parseValue("[1, [2, 3], {k = true}, false]");
    ASSERT_TRUE(mixed);
    const TomlArray& items = mixed->asArray();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1], TomlValue(TomlArray{int64_t{2}, int64_t{3}}));
    EXPECT_EQ(items[2], TomlValue(TomlTable{{"k", TomlValue(true)}}));
    EXPECT_EQ(items[3], TomlValue(false));

    EXPECT_EQ(*parseValue("{}"), TomlValue(TomlTable{}));
    EXPECT_EQ(*parseValue("{ }"), TomlValue(TomlTable{}));
    // An empty key is allowed when quoted; the rejected text "{ = 1}" is the same thing without
    // the quotes.
    EXPECT_EQ(*parseValue("{\"\" = 1}"), TomlValue(TomlTable{{"", TomlValue(int64_t{1})}}));
    // Both dotted keys lead into the same inner table, so a is one table with b and c, not a
    // duplicate key.
    EXPECT_EQ(*parseValue("{a.b = 1, a.c = 2}"),
              TomlValue(TomlTable{{"a", TomlValue(TomlTable{{"b", TomlValue(int64_t{1})}, {"c", TomlValue(int64_t{2})}})}}));
    EXPECT_EQ(*parseValue("{a = 1,}"), TomlValue(TomlTable{{"a", TomlValue(int64_t{1})}}));
    auto nested = parseValue("{a = [1, 2], b = {c = 3, d = 4}}");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->get("b")->get("d")->asInteger(), 4);
    EXPECT_EQ(nested->get("a")->asArray().size(), 2u);
    EXPECT_EQ(parseValue("{s = \"x = y\"}")->getString("s"), "x = y");
}

TEST(TomlValueSyntax, BackslashInsideStringTakesTheNextByte) {
    // "a\\" closes after the escaped backslash, so the comma separates.
    auto array = parseValue("[\"a\\\\\", \"b\"]");
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, TomlValue(TomlArray{"a\\", "b"}));
    auto table = parseValue("{x = \"q\\\\\", y = \"r\"}");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->getString("x"), "q\\");
    EXPECT_EQ(table->getString("y"), "r");
    // An escaped quote does not end the string.
    EXPECT_EQ(*parseValue("[\"a\\\",b\"]"), TomlValue(TomlArray{"a\",b"}));
}

TEST(TomlValueSyntax, NestingBeyondTheLimitIsNotAValue) {
    // Wraps inner in depth pairs of brackets: depth 2 around "1" gives "[[1]]".
    auto nested = [](int depth, char open, char close, const std::string& inner) {
        return std::string(depth, open) + inner + std::string(depth, close);
    };
    // MAX_DEPTH levels around a scalar are still read and two more are refused. The depth between
    // them is left open by this test.
    EXPECT_TRUE(parseValue(nested(TomlValue::MAX_DEPTH, '[', ']', "1")));
    EXPECT_FALSE(parseValue(nested(TomlValue::MAX_DEPTH + 2, '[', ']', "1")));
    std::string deepTables;
    // Tables must respect the limit as arrays do. The braces are all closed, so nothing but the
    // depth makes this text bad.
    for (int i = 0; i < 100000; ++i) deepTables += "{a = ";
    deepTables += "1" + std::string(100000, '}');
    EXPECT_FALSE(parseValue(deepTables));
    EXPECT_FALSE(parseValue(nested(200000, '[', ']', "")));
}
