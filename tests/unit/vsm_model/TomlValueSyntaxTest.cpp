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
    const Case cases[] = {
        {"\"\"", TomlValue("")},
        {"\"a\\\"b\"", TomlValue("a\"b")},
        {"\"ab\\\"", TomlValue("ab\\")},  // a backslash before the closing quote stays
        {"\"a\" \"b\"", TomlValue("a\" \"b")},
        {"\"\"\"abc\"\"\"", TomlValue("\"\"abc\"\"")},
        {"\" a \"", TomlValue(" a ")},
        {"\"a\\nb\\tc\\\\d\\re\\u0041\"", TomlValue("a\nb\tc\\dreu0041")},
        {"true", TomlValue(true)},
        {"false", TomlValue(false)},
        {"007", TomlValue(int64_t{7})},
        {"+5", TomlValue(int64_t{5})},
        {"-0", TomlValue(int64_t{0})},
        {"9223372036854775807", TomlValue(int64_t{INT64_MAX})},
        {"-9223372036854775808", TomlValue(int64_t{INT64_MIN})},
        {"\v5", TomlValue(int64_t{5})},
    };
    for (const Case& c : cases) {
        auto value = parseValue(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
}

TEST(TomlValueSyntax, RejectsWhatIsNotAValue) {
    const char* rejected[] = {"",     "\"",      "\"abc",   "'abc'",   "True",    "1.5",        "1e3",
                              "inf",  "1_000",   "0x10",    "2024-01-01", "9223372036854775808",
                              "-9223372036854775809", "[1, 2", "{a = 1", "[1,,2]", "[,1]", "[,]",
                              "[[1, 2]", "[1, 2]]", "{,a = 1}", "{a = 1,,b = 2}", "{a = 1 b = 2}", "{a}", "+", "-"};
    for (const char* text : rejected) EXPECT_FALSE(parseValue(text)) << text;
}

TEST(TomlValueSyntax, ReadsArraysAndInlineTables) {
    EXPECT_EQ(*parseValue("[]"), TomlValue(TomlArray{}));
    EXPECT_EQ(*parseValue("[ ]"), TomlValue(TomlArray{}));
    EXPECT_EQ(*parseValue("[1, 2,]"), TomlValue(TomlArray{int64_t{1}, int64_t{2}}));
    EXPECT_EQ(*parseValue("[\t1 ,\n 2\n]"), TomlValue(TomlArray{int64_t{1}, int64_t{2}}));
    EXPECT_EQ(*parseValue("[\"a,b\", \"c]\"]"), TomlValue(TomlArray{"a,b", "c]"}));

    auto mixed = parseValue("[1, [2, 3], {k = true}, false]");
    ASSERT_TRUE(mixed);
    const TomlArray& items = mixed->asArray();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1], TomlValue(TomlArray{int64_t{2}, int64_t{3}}));
    EXPECT_EQ(items[2], TomlValue(TomlTable{{"k", TomlValue(true)}}));
    EXPECT_EQ(items[3], TomlValue(false));

    EXPECT_EQ(*parseValue("{}"), TomlValue(TomlTable{}));
    EXPECT_EQ(*parseValue("{ }"), TomlValue(TomlTable{}));
    EXPECT_EQ(*parseValue("{a = 1, a = 2}"), TomlValue(TomlTable{{"a", TomlValue(int64_t{2})}}));
    EXPECT_EQ(*parseValue("{ = 1}"), TomlValue(TomlTable{{"", TomlValue(int64_t{1})}}));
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
    auto nested = [](int depth, char open, char close, const std::string& inner) {
        return std::string(depth, open) + inner + std::string(depth, close);
    };
    EXPECT_TRUE(parseValue(nested(TomlValue::MAX_DEPTH, '[', ']', "1")));
    EXPECT_FALSE(parseValue(nested(TomlValue::MAX_DEPTH + 2, '[', ']', "1")));
    std::string deepTables;
    for (int i = 0; i < 100000; ++i) deepTables += "{a = ";
    deepTables += "1" + std::string(100000, '}');
    EXPECT_FALSE(parseValue(deepTables));
    EXPECT_FALSE(parseValue(nested(200000, '[', ']', "")));
}
