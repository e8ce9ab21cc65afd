/*
 * Checks that a message from the peer can still be answered when it holds too many values or nests
 * too deep. The parser returns a value together with a fault, and the tests show which top-level
 * members outlive a cut. A separate lookup returns one member's text exactly as written.
 */
#include "editor/protocol/MessageParsing.h"
#include "editor/protocol/JsonFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace vesk::editor;
using vesk::stdlib::JsonType;

namespace {
// The first element is already in the opening text, so a count of 3 gives [0,0,0], and a count of
// 0 still gives [0].
std::string zeros(size_t count) {
    std::string list = "[0";
    for (size_t i = 1; i < count; ++i)
        list += ",0";
    return list + "]";
}
} // namespace

TEST(MessageParsing, ValuesBeyondTheBoundAreDroppedButTopLevelMembersStay) {
    // Starts as a fault so that None afterwards proves the parser wrote it.
    MessageFault fault = MessageFault::TooDeep;
    // The array alone has MAX_MESSAGE_VALUES elements and still fits, so id and params themselves
    // take nothing from the bound.
    vesk::stdlib::JsonValue fits = parseMessage(R"({"id":1,"params":)" + zeros(MAX_MESSAGE_VALUES) + "}", fault);
    EXPECT_EQ(fault, MessageFault::None);
    EXPECT_EQ(getField(fits, "params")->arrayValue.size(), MAX_MESSAGE_VALUES);

    // The id after the oversized params still arrives, so the request can be answered.
    vesk::stdlib::JsonValue cut =
        parseMessage(R"({"params":{"a":)" + zeros(MAX_MESSAGE_VALUES + 5) + R"(},"id":7,"method":"m"})", fault);
    EXPECT_EQ(fault, MessageFault::TooManyValues);
    ASSERT_NE(getField(cut, "id"), nullptr);
    EXPECT_EQ(getField(cut, "id")->numberValue, 7);
    EXPECT_EQ(getStringField(cut, "method", ""), "m");
    // The array filled the bound, so the member holding it came too late to be kept.
    ASSERT_NE(getField(cut, "params"), nullptr);
    EXPECT_EQ(getField(*getField(cut, "params"), "a"), nullptr);

    // Text that is not JSON shows only in the Null type; the fault left by the previous parse is
    // reset to None.
    EXPECT_EQ(parseMessage("not json", fault).type, JsonType::Null);
    EXPECT_EQ(fault, MessageFault::None);
}

namespace {
std::string nested(size_t depth, const std::string& inner = "0") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}
} // namespace

TEST(MessageParsing, TooDeepKeepsTheTopLevelScalarsAroundTheDeepPart) {
    // The top-level object is one level: params nested 999 deep fit, 1000 do not.
    MessageFault fault = MessageFault::TooDeep;
    parseMessage(R"({"id":1,"params":)" + nested(999) + "}", fault);
    EXPECT_EQ(fault, MessageFault::None);

    struct Case {
        std::string body;
        vesk::stdlib::JsonValue expectedId; // null type: read as null
        bool hasId;
    };
    // The brackets and the escaped quote inside the string must not count as nesting, or the
    // reader would lose its place before the id that follows.
    const std::string deep = nested(1000, R"({"s":"]]}\"[{"})");
    const Case cases[] = {
        {R"({"params":)" + deep + R"(,"id":"a\"b","method":"m"})", vesk::stdlib::JsonValue::makeString("a\"b"), true},
        {R"( { "id" : 12 , "params" : )" + deep + " } ", vesk::stdlib::JsonValue::makeNumber(12), true},
        {R"({"id":)" + deep + R"(,"method":"m"})", vesk::stdlib::JsonValue(), true},
        {R"({"method":"m","params":)" + deep + "}", vesk::stdlib::JsonValue(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        vesk::stdlib::JsonValue read = parseMessage(c.body, fault);
        EXPECT_EQ(fault, MessageFault::TooDeep);
        ASSERT_EQ(read.type, JsonType::Object);
        const vesk::stdlib::JsonValue* id = getField(read, "id");
        // A deep id is present with type null, while an absent one gives no field at all.
        ASSERT_EQ(id != nullptr, c.hasId);
        if (id) {
            EXPECT_EQ(id->type, c.expectedId.type);
            EXPECT_EQ(id->stringValue, c.expectedId.stringValue);
            EXPECT_EQ(id->numberValue, c.expectedId.numberValue);
        }
    }
    EXPECT_EQ(getStringField(parseMessage(cases[0].body, fault), "method", ""), "m");
    // With no object at the top there is no member to keep, so only Null comes back.
    EXPECT_EQ(parseMessage(nested(1001), fault).type, JsonType::Null);
    EXPECT_EQ(fault, MessageFault::TooDeep);
    EXPECT_EQ(describeFault(fault, "request"), "the request is nested deeper than 1000 levels");
}

TEST(MessageParsing, MemberTextIsTheValueAsWritten) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case {
        std::string body;
        std::optional<std::string> text;
    } cases[] = {
        {R"({"id":"\ud800","method":"x"})", R"("\ud800")"},
        {R"({ "method" : "x" , "id" : "a\"b\\" })", R"("a\"b\\")"},
        {"{\"params\":" + deep + ",\"id\":7}", "7"},
        {R"({"params":{"id":1},"id":[1, "]"]})", R"([1, "]"])"},
        {R"({"\u0069d":"escaped key"})", R"("escaped key")"},
        {R"({"id":1,"id":2})", "1"},
        {R"({"method":"x"})", std::nullopt},
        {R"(["id", 1])", std::nullopt},
        {R"({"id":"unterminated)", std::nullopt},
    };
    // The optional keeps a missing member apart from an empty text. Of two equal keys the first
    // counts, and an escaped key is decoded before it is compared.
    for (const Case& c : cases) EXPECT_EQ(memberText(c.body, "id"), c.text) << c.body;
}
