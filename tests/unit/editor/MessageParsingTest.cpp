#include "editor/protocol/MessageParsing.h"
#include "editor/protocol/JsonFields.h"

#include <gtest/gtest.h>

#include <string>

using namespace vesk::editor;
using vesk::stdlib::JsonType;

namespace {
std::string zeros(size_t count) {
    std::string list = "[0";
    for (size_t i = 1; i < count; ++i)
        list += ",0";
    return list + "]";
}
} // namespace

TEST(MessageParsing, ValuesBeyondTheBoundAreDroppedButTopLevelMembersStay) {
    bool tooLarge = true;
    vesk::stdlib::JsonValue fits = parseMessage(R"({"id":1,"params":)" + zeros(MAX_MESSAGE_VALUES) + "}", tooLarge);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(getField(fits, "params")->arrayValue.size(), MAX_MESSAGE_VALUES);

    // The id after the oversized params still arrives, so the request can be answered.
    vesk::stdlib::JsonValue cut =
        parseMessage(R"({"params":{"a":)" + zeros(MAX_MESSAGE_VALUES + 5) + R"(},"id":7,"method":"m"})", tooLarge);
    EXPECT_TRUE(tooLarge);
    ASSERT_NE(getField(cut, "id"), nullptr);
    EXPECT_EQ(getField(cut, "id")->numberValue, 7);
    EXPECT_EQ(getStringField(cut, "method", ""), "m");
    // The array filled the bound, so the member holding it came too late to be kept.
    ASSERT_NE(getField(cut, "params"), nullptr);
    EXPECT_EQ(getField(*getField(cut, "params"), "a"), nullptr);

    EXPECT_EQ(parseMessage("not json", tooLarge).type, JsonType::Null);
    EXPECT_FALSE(tooLarge);
}
