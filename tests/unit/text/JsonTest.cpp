/*
 * Checks the JSON reader, the writer and the JsonValue tree between them, largely by parsing text,
 * writing the tree back and comparing strings. The reader reports through an optional error
 * string: a hard failure gives a message and a Null value, while trailing text gives a message and
 * a usable value. The writer emits a compact form for indent 0 and must produce text that reads
 * back to the same data. Other tests push depth, size and extreme doubles, and one compares
 * results with python when it is installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include "stdlib/text/Encoding.h"

using vesk::stdlib::Encoding;
using vesk::stdlib::JsonType;
using vesk::stdlib::JsonValue;

namespace {

// Holds value and message together because one parse can deliver both. The message starts empty in
// each outcome, which matters because a successful parse does not clear it.
struct ParseOutcome {
    JsonValue value;
    std::string error;
};

ParseOutcome parse(const std::string& text) {
    ParseOutcome outcome;
    outcome.value = Encoding::jsonParse(text, &outcome.error);
    return outcome;
}

// No error string is passed, so a failed parse would show here only as the Null value's text,
// "null".
std::string roundTrip(const std::string& text, int indent = 0) {
    return Encoding::jsonStringify(Encoding::jsonParse(text, nullptr), indent);
}

} // namespace

TEST(JsonValue, DefaultIsNullAndCopiesAreDeep) {
    JsonValue empty;
    EXPECT_EQ(empty.type, JsonType::Null);
    EXPECT_EQ(Encoding::jsonStringify(empty, 0), "null");

    JsonValue source = Encoding::jsonParse(R"({"a":[1,[2,3]],"a":true})", nullptr);
    auto* copy = new JsonValue(source);
    // Changes the innermost 2 to 9 in the copy only. The source must still print 2, and a copy of
    // the copy must outlive the deletion of the tree it came from.
    copy->objectValue[0].second.arrayValue[1].arrayValue[0] = JsonValue::makeNumber(9);
    EXPECT_EQ(Encoding::jsonStringify(source, 0), R"({"a":[1,[2,3]],"a":true})");
    JsonValue survivor = *copy;
    delete copy;
    EXPECT_EQ(Encoding::jsonStringify(survivor, 0), R"({"a":[1,[9,3]],"a":true})");
}

TEST(JsonValue, NumbersAreDoubles) {
    // 2^53 + 1 has no double of its own; the cast rounds it to the even neighbour, 2^53.
    JsonValue big = JsonValue::makeNumber(static_cast<double>((int64_t(1) << 53) + 1));
    EXPECT_EQ(big.numberValue, 9007199254740992.0);
}

TEST(JsonValue, VeryDeepTreesAreDestroyedAndWrittenWithoutRecursion) {
    JsonValue root = JsonValue::makeArray({});
    JsonValue* cursor = &root;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) {
        cursor->arrayValue.push_back(JsonValue::makeArray({}));
        // The pointer stays valid because each vector receives a single element and is not touched
        // again once the cursor has moved into it.
        cursor = &cursor->arrayValue.back();
    }
    std::string text = Encoding::jsonStringify(root, 0);
    // The root and its 200000 descendants each write one pair of brackets, so the text has 2 *
    // 200001 = 400002 characters.
    EXPECT_EQ(text.size(), size_t(2 * (depth + 1)));
    EXPECT_EQ(text.substr(0, 3), "[[[");

    JsonValue copy = root;
    JsonValue assigned;
    assigned = copy;
    EXPECT_EQ(Encoding::jsonStringify(assigned, 0), text);
    // The source lives inside the destination, so it has to be copied or moved out before the old
    // tree is released. The result is one level shallower, hence 2 * depth characters.
    assigned = assigned.arrayValue[0]; // a part of itself
    EXPECT_EQ(Encoding::jsonStringify(assigned, 0).size(), size_t(2 * depth));
}

TEST(JsonParse, Values) {
    EXPECT_EQ(roundTrip(" [1, {\"a\": true}]\t\r\n"), R"([1,{"a":true}])");
    // The number reader accepts more than the JSON grammar does: leading zeros, a bare trailing
    // point, and an exponent letter without digits, which is left out of the value.
    EXPECT_EQ(roundTrip("007"), "7");
    EXPECT_EQ(roundTrip("1."), "1");
    EXPECT_EQ(roundTrip("-.5"), "-0.5");
    EXPECT_EQ(roundTrip("-0"), "0");
    EXPECT_EQ(roundTrip("1e"), "1");
    EXPECT_EQ(roundTrip("2.5E+2"), "250");
    EXPECT_EQ(roundTrip("false"), "false");
    EXPECT_EQ(roundTrip("null"), "null");
    EXPECT_EQ(roundTrip("[]"), "[]");
    EXPECT_EQ(roundTrip("{ }"), "{}");

    // Repeated keys are kept as separate pairs in source order; a lookup has to choose which one
    // it wants.
    ParseOutcome keys = parse(R"({"a":1,"a":2})");
    ASSERT_EQ(keys.value.objectValue.size(), 2u);
    EXPECT_EQ(keys.value.objectValue[0].first, "a");
    EXPECT_EQ(keys.value.objectValue[1].second.numberValue, 2.0);
}

TEST(JsonParse, Failures) {
    // The message tells which stage failed. '+', '.' and 'N' cannot start a value, whereas a
    // leading '-' commits the reader to a number, so "-x" fails in the conversion with "stod".
    // Form feed and vertical tab are not whitespace here. After a comma an array wants a value and
    // an object wants a key, so the two trailing commas give different messages.
    struct Case {
        const char* text;
        std::string error;
    } cases[] = {
        {"", "Unexpected character in JSON: "},
        {"  \n", "Unexpected character in JSON: "},
        {"\f1", "Unexpected character in JSON: \f"},
        {"[\v]", "Unexpected character in JSON: \v"},
        {"tru", "Expected boolean"},
        {"nul", "Expected 'null'"},
        {"-", "stod"},
        {"-x", "stod"},
        {"1e400", "stod"},
        {"+1", "Unexpected character in JSON: +"},
        {".5", "Unexpected character in JSON: ."},
        {"NaN", "Unexpected character in JSON: N"},
        {"[1,]", "Unexpected character in JSON: ]"},
        {"[1 2]", "Expected ',' or ']' in JSON array"},
        {"[1", "Expected ',' or ']' in JSON array"},
        {R"({"a":1,})", "Expected string key in JSON object"},
        {R"({a:1})", "Expected string key in JSON object"},
        {R"({"a" 1})", "Expected ':' after key in JSON object"},
        {R"({"a":1 "b":2})", "Expected ',' or '}' in JSON object"},
        {R"({"a":1)", "Expected ',' or '}' in JSON object"},
        {R"("abc)", "Unterminated JSON string"},
        {"\"abc\\", "Unterminated JSON string"},
    };
    for (const Case& c : cases) {
        ParseOutcome outcome = parse(c.text);
        EXPECT_EQ(outcome.error, c.error) << "input: " << c.text;
        EXPECT_EQ(outcome.value.type, JsonType::Null) << "input: " << c.text;
    }
}

// A subnormal reads as its value and a number below the smallest subnormal as a zero of its
// sign, as python's and node's readers do; only overflow fails.
TEST(JsonParse, NumbersThatUnderflow) {
    // The smallest subnormal is about 4.94e-324. The text 2e-324 is less than half of that and
    // rounds to zero, while 5e-324 rounds to the subnormal itself. The last row is the largest
    // finite double, just short of overflow.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"5e-324", 4.9406564584124654e-324}, {"-5e-324", -4.9406564584124654e-324},
        {"1e-310", 1e-310},                  {"2.2250738585072009e-308", 2.2250738585072009e-308},
        {"2e-324", 0.0},                     {"1e-400", 0.0},
        {"-1e-400", -0.0},                   {"0.0000e-99999", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    // The script and each number travel in single quotes, so neither the script nor a case text
    // may contain one. Arguments after -c go to the script, so "-5e-324" is not taken for a python
    // option.
    std::string peerScript = "import json,sys\nfor t in sys.argv[1:]: print(repr(json.loads(t)))";
    std::string command = "python3 -c '" + peerScript + "'";
    for (const Case& c : cases) {
        ParseOutcome outcome = parse(c.text);
        EXPECT_EQ(outcome.error, "") << c.text;
        ASSERT_EQ(outcome.value.type, JsonType::Number) << c.text;
        EXPECT_EQ(outcome.value.numberValue, c.value) << c.text;
        // 0.0 == -0.0 holds, so the comparison above cannot see a lost sign; signbit can.
        EXPECT_EQ(std::signbit(outcome.value.numberValue), std::signbit(c.value)) << c.text;
        command += std::string(" '") + c.text + "'";
    }
    // python's reader gives the same doubles, printed with the shortest digits that read back.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    std::string peer;
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) peer.append(buffer, n);
    // Without python the output is empty and the comparison is skipped. Otherwise line n belongs
    // to case n, because the script prints its arguments in order.
    if (!peer.empty()) {
        std::istringstream lines(peer);
        std::string line;
        for (const Case& c : cases) {
            ASSERT_TRUE(std::getline(lines, line)) << peer;
            EXPECT_EQ(std::strtod(line.c_str(), nullptr), c.value) << c.text << " python: " << line;
            EXPECT_EQ(line[0] == '-', std::signbit(c.value)) << c.text << " python: " << line;
        }
    }

    ParseOutcome document = parse("[\"keep me\",1,5e-324]");
    EXPECT_EQ(document.error, "");
    EXPECT_EQ(Encoding::jsonStringify(document.value, 0), "[\"keep me\",1,5e-324]");
    // A single number out of range fails the whole document, even when it sits inside an array.
    for (const char* overflow : {"1e309", "-1e400", "[1,1e99999]"}) {
        EXPECT_EQ(parse(overflow).error, "stod") << overflow;
        EXPECT_EQ(parse(overflow).value.type, JsonType::Null) << overflow;
    }
}

TEST(JsonParse, TrailingTextIsAWarningAndSuccessKeepsTheErrorText) {
    ParseOutcome trailing = parse("[1,2] x");
    EXPECT_EQ(trailing.error, "Unexpected trailing characters");
    EXPECT_EQ(Encoding::jsonStringify(trailing.value, 0), "[1,2]");

    // Literals are matched by their letters alone, with no check for a word boundary, so the 'x'
    // counts as trailing text.
    ParseOutcome word = parse("truex");
    EXPECT_TRUE(word.value.boolValue);
    EXPECT_EQ(word.error, "Unexpected trailing characters");

    // Success leaves the caller's string as it was. A caller that reuses one string must clear it
    // first, or an old message looks like a new failure.
    std::string error = "earlier";
    Encoding::jsonParse("1", &error);
    EXPECT_EQ(error, "earlier");
    Encoding::jsonParse("[", nullptr); // no error text wanted
}

TEST(JsonParse, StringEscapes) {
    auto text = [](const std::string& json) { return Encoding::jsonParse(json, nullptr).stringValue; };
    EXPECT_EQ(text(R"("\u0041\q\/\"\\\b\f\n\r\t")"), std::string("Aq/\"\\\b\f\n\r\t"));
    EXPECT_EQ(text("\"a\nb\""), "a\nb");
    EXPECT_EQ(text(R"("\u0000")"), std::string(1, '\0'));
    EXPECT_EQ(text(R"("\u12")"), "12"); // too short: the escape adds nothing
    // Escapes above ASCII become UTF-8 instead of being dropped.
    EXPECT_EQ(text(R"("\u00e9")"), "\xc3\xa9");
    EXPECT_EQ(text(R"("\u20AC")"), "\xe2\x82\xac");
    // A surrogate pair joins into one code point: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600,
    // written as four UTF-8 bytes.
    EXPECT_EQ(text(R"("\ud83d\ude00")"), "\xf0\x9f\x98\x80");
    // A surrogate without its partner becomes U+FFFD, and the text after it is kept.
    EXPECT_EQ(text(R"("\ud83dx")"), "\xef\xbf\xbdx");
    EXPECT_EQ(text(R"("\ude00")"), "\xef\xbf\xbd");
    EXPECT_EQ(text("\"caf\xc3\xa9\""), "caf\xc3\xa9");
}

TEST(JsonParse, DeepNestingFailsCleanly) {
    ParseOutcome ok = parse(std::string(500, '[') + std::string(500, ']'));
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.value.type, JsonType::Array);

    // Both container kinds must count towards the depth limit. It lies somewhere above the 500
    // levels accepted here and has to stop the reader before a million nested levels exhaust the
    // stack.
    for (const char* open : {"[", "{\"a\":"}) {
        std::string hostile;
        for (int i = 0; i < 1000000; ++i) hostile += open;
        ParseOutcome deep = parse(hostile);
        EXPECT_EQ(deep.error, "JSON nesting too deep");
        EXPECT_EQ(deep.value.type, JsonType::Null);
    }
}

TEST(JsonParse, HugeInput) {
    std::string text = "[";
    for (int i = 0; i < 200000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    text += "]";
    std::string error;
    JsonValue value = Encoding::jsonParse(text, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(value.arrayValue.size(), 200000u);
    // The input is built in the writer's own compact layout, so the output can be compared with it
    // byte for byte.
    EXPECT_EQ(Encoding::jsonStringify(value, 0), text);
}

TEST(JsonStringify, Numbers) {
    // Integral values that fit in int64_t are written as plain digits, so 1.5e16 has no exponent.
    // 2^63 is one past the largest int64_t and takes the shortest floating form, while -2^63 still
    // fits and is written in full. Negative zero loses its sign, and NaN and infinity become null
    // because JSON has no text for them.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {42.0, "42"}, {-0.0, "0"}, {1e15, "1000000000000000"}, {0.5, "0.5"}, {0.1 + 0.2, "0.30000000000000004"},
        {3.14159265358979, "3.14159265358979"}, {100000.5, "100000.5"}, {1234567.8, "1234567.8"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1e20, "1e+20"}, {9223372036854775808.0, "9.223372036854776e+18"},
        {1.2345678901234569e23, "1.2345678901234569e+23"}, {123456789.125, "123456789.125"},
        {0.000123, "0.000123"}, {1.5e16, "15000000000000000"}, {1.25e-7, "1.25e-07"}, {-2.5e-300, "-2.5e-300"},
        {-9223372036854775808.0, "-9223372036854775808"}, {-7.0, "-7"},
        {std::numeric_limits<double>::quiet_NaN(), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoding::jsonStringify(JsonValue::makeNumber(c.value), 0), c.text) << c.value;
}

// Non-integral numbers are written with the shortest digits that read back as the same double.
TEST(JsonStringify, NumbersRoundTripExactly) {
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, rather than random values, spread the samples over the whole exponent
        // range, including subnormals. The fixed seed repeats the same samples on each run.
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinity are written as null and could not read back as numbers.
        if (!std::isfinite(value)) continue;
        std::string text = Encoding::jsonStringify(JsonValue::makeNumber(value), 0);
        std::string error;
        JsonValue back = Encoding::jsonParse(text, &error);
        EXPECT_EQ(error, "") << text;
        EXPECT_EQ(back.numberValue, value == 0 ? 0.0 : value) << text;
    }
    JsonValue list = JsonValue::makeArray({JsonValue::makeNumber(0.1 + 0.2), JsonValue::makeNumber(1234567.8),
                                           JsonValue::makeNumber(3.14159265358979), JsonValue::makeNumber(100000.5)});
    EXPECT_EQ(Encoding::jsonStringify(list, 0), "[0.30000000000000004,1234567.8,3.14159265358979,100000.5]");
}

TEST(JsonStringify, StringsAreEscapedAndReadBack) {
    std::string bytes = std::string("a\"b\n") + '\x01' + "/\x7f\xc3\xa9\\\t\b\f\r" + '\x1f' + '\0';
    std::string text = Encoding::jsonStringify(JsonValue::makeString(bytes), 0);
    EXPECT_EQ(text, std::string("\"a\\\"b\\n\\u0001/\x7f\xc3\xa9\\\\\\t\\b\\f\\r\\u001f\\u0000\""));
    EXPECT_EQ(Encoding::jsonParse(text, nullptr).stringValue, bytes);

    // Most of these bytes do not form valid UTF-8, so this holds only while neither the writer nor
    // the reader validates or replaces them.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Encoding::jsonParse(Encoding::jsonStringify(JsonValue::makeString(all), 2), nullptr).stringValue, all);
}

TEST(JsonStringify, Indentation) {
    JsonValue value = Encoding::jsonParse(R"({"a":[1,2],"b":{}})", nullptr);
    EXPECT_EQ(Encoding::jsonStringify(value, 2), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
    EXPECT_EQ(Encoding::jsonStringify(value, 0), R"({"a":[1,2],"b":{}})");
    // A negative indent means the compact form, the same as 0.
    EXPECT_EQ(Encoding::jsonStringify(value, -3), R"({"a":[1,2],"b":{}})");
    EXPECT_EQ(roundTrip("[[[[1,2]]]]", 1), "[\n [\n  [\n   [\n    1,\n    2\n   ]\n  ]\n ]\n]");
    // Empty containers stay on one line at any indent.
    EXPECT_EQ(roundTrip("[[],{}]", 4), "[\n    [],\n    {}\n]");
    EXPECT_EQ(roundTrip(R"({"k":1,"k":2})"), R"({"k":1,"k":2})");
}
