#include "runtime/values/Value.h"

#include <gtest/gtest.h>

using namespace vesk;

#ifndef NDEBUG
// Debug builds stop at a payload read as a kind its tag does not name.
TEST(PayloadKindDeathTest, ReadingAnotherKindStops) {
    Value number = Value::fromFloat(2.5);
    Value flag = Value::fromBool(true);
    EXPECT_DEATH((void)int64_t(number.integer), "payload of a value tagged 3");
    EXPECT_DEATH((void)double(Value::fromInt(1).number), "payload of a value tagged 2");
    EXPECT_DEATH((void)(GcObject*)(flag.object), "payload of a value tagged 1");
}
#endif

TEST(PayloadKind, OwnKindAndNullRead) {
    EXPECT_EQ(int64_t(Value::fromInt(-7).integer), -7);
    EXPECT_EQ(double(Value::fromFloat(0.5).number), 0.5);
    EXPECT_TRUE(bool(Value::fromBool(true).boolean));
    EXPECT_EQ(int64_t(Value().integer), 0); // null counts as 0 where numbers are due
    EXPECT_EQ(double(Value().number), 0.0);
    EXPECT_EQ((GcObject*)(Value().object), nullptr);
    EXPECT_EQ(Value::fromFloat(1.0).bits(), 0x3FF0000000000000u);
}
