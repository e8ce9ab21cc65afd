/*
 * Checks the JSON parser by its results and by its error texts. Parsed trees are flattened by
 * `shape` into one compact string, so that nested values can be compared with a literal. Refused
 * texts are compared with the full message, including the byte position. The last tests cover the
 * nesting cap and the lookup of members by name.
 */
#include "vsm/model/JsonValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vsm::JsonValue;

namespace {

// A compact re-rendering of a value, so that one string shows a whole tree.
std::string shape(const JsonValue& value) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (value.kind()) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Boolean:
        // The text of a number is its spelling in the source, not a computed value: 1E2 stays 1E2.
        case JsonValue::Kind::Number: return value.text();
        // The quotes keep the string 'null' apart from a bare null. Nothing inside is escaped.
        case JsonValue::Kind::String: return "'" + value.text() + "'";
        case JsonValue::Kind::Array: {
            std::string out = "[";
            // A length above 1 means an element already follows the bracket, so a comma is due.
            // This relies on `shape` returning at least one character.
            for (const JsonValue& element : value.elements()) out += (out.size() > 1 ? "," : "") + shape(element);
            return out + "]";
        }
        case JsonValue::Kind::Object: {
            std::string out = "{";
            // Members come in the order they were written, as the case with name, req, features
            // and extra shows.
            for (const auto& [key, member] : value.members())
                out += (out.size() > 1 ? "," : "") + key + ":" + shape(member);
            return out + "}";
        }
    }
    return "?";
}

}  // namespace

TEST(JsonValue, ReadsEveryKindOfValueAndEscape) {
    struct Case {
        std::string text;
        std::string shape;
    };
    // Raw string literals hand the backslashes to the parser untouched. The pair d83d and de00
    // joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
    // The case for a zero character gives its length of 3, because a plain literal would end at
    // the zero.
    for (const Case& c : std::vector<Case>{
             {"null", "null"},
             {" true ", "true"},
             {"\tfalse\r\n", "false"},
             {"0", "0"},
             {"-12.5e+3", "-12.5e+3"},
             {"1E2", "1E2"},
             {R"("")", "''"},
             {R"("a\"b\\c\/d")", "'a\"b\\c/d'"},
             {R"("\b\f\n\r\t")", "'\b\f\n\r\t'"},
             {R"("caf\u00e9 \u00E9")", "'caf\xC3\xA9 \xC3\xA9'"},
             {R"("b\u0061se")", "'base'"},
             {R"("\u20ac\ud83d\ude00")", "'\xE2\x82\xAC\xF0\x9F\x98\x80'"},
             {R"("\u0000")", std::string("'\0'", 3)},
             {"\"caf\xC3\xA9\"", "'caf\xC3\xA9'"},
             {"[]", "[]"},
             {"{}", "{}"},
             {R"([1, [2, [3, []]], {"a": [true, null]}])", "[1,[2,[3,[]]],{a:[true,null]}]"},
             {R"({"name": "base", "req": "^1", "features": [], "extra": {"x": {"y": [1]}}})",
              "{name:'base',req:'^1',features:[],extra:{x:{y:[1]}}}"},
             {R"({"a\u0062": 1})", "{ab:1}"},
         }) {
        std::string error;
        auto value = JsonValue::parse(c.text, &error);
        // Has to stop the test on failure, since the next line dereferences the value.
        ASSERT_TRUE(value) << c.text << ": " << error;
        EXPECT_EQ(shape(*value), c.shape) << c.text;
    }
}

TEST(JsonValue, RefusesWhatIsNotJsonSayingWhere) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Positions count from 1 and may lie one past the end: "1." fails at byte 3. In "[1,]" the
    // bracket at byte 4 stands where a value should. "01" reads 0 as a whole number and then finds
    // text left over at byte 2, while "tru" is reported at its first byte.
    for (const Case& c : std::vector<Case>{
             {"", "the text ends where a value should be at byte 1"},
             {"[1,]", "expected a value at byte 4"},
             {"[1 2]", "expected ',' or ']' in an array at byte 4"},
             {R"({"a" 1})", "expected ':' after a member name at byte 6"},
             {R"({a: 1})", "expected a member name in double quotes at byte 2"},
             {R"({"a": 1,})", "expected a member name in double quotes at byte 9"},
             {"\"abc", "a string is not closed at byte 5"},
             {"\"a\nb\"", "a control character inside a string at byte 3"},
             {R"("\x")", "an unknown escape in a string at byte 3"},
             {R"("\u12")", "a \\u escape needs four hexadecimal digits at byte 4"},
             {R"("\ud83d")", "a \\u escape holds a lone high surrogate at byte 8"},
             {R"("\ud83d\u0041")", "a \\u escape holds a lone high surrogate at byte 14"},
             {R"("\ude00")", "a \\u escape holds a lone low surrogate at byte 8"},
             {"01", "unexpected text after the value at byte 2"},
             {"1.", "expected a digit after the decimal point at byte 3"},
             {"1e", "expected a digit in the exponent at byte 3"},
             {"+1", "expected a value at byte 1"},
             {"tru", "expected a value at byte 1"},
             {"True", "expected a value at byte 1"},
             {"{} {}", "unexpected text after the value at byte 4"},
         }) {
        std::string error;
        EXPECT_FALSE(JsonValue::parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(JsonValue, NestingIsCappedAtItsLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The outermost array counts as depth 0, so 257 brackets reach depth 256 and pass. The 258th
    // bracket is the first one too deep, and its own position is reported.
    EXPECT_TRUE(JsonValue::parse(nested(257)));
    std::string error;
    EXPECT_FALSE(JsonValue::parse(nested(258), &error));
    EXPECT_EQ(error, "values nested more than 256 deep at byte 258");
    // Far past the cap: an error, never a stack overflow.
    EXPECT_FALSE(JsonValue::parse(std::string(1 << 20, '[')));
}

TEST(JsonValue, MembersAreFoundByNameTheLastOfTwinsWinning) {
    auto value = JsonValue::parse(R"({"a": 1, "b": {"c": "d"}, "a": 2})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->get("a")->text(), "2");
    EXPECT_EQ(value->get("b")->get("c")->text(), "d");
    // A missing member yields null, and so does asking a value that is no object, as the string
    // "d" on the next line.
    EXPECT_EQ(value->get("c"), nullptr);
    EXPECT_EQ(value->get("b")->get("c")->get("x"), nullptr);
}
