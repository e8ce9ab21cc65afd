#include "runtime/interpreter/CallStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vesk;

namespace {

std::vector<StackFrame> pushed(CallStack& stack, int count) {
    for (int i = 0; i < count; ++i)
        stack.push(Name("f" + std::to_string(i)), FilePath("a.vesk"), uint32_t(i + 1), uint32_t(i + 2), nullptr);
    return stack;
}

} // namespace

TEST(CallStack, GrowsPastItsFirstStorageKeepingEveryFrame) {
    CallStack stack;
    std::vector<StackFrame> frames = pushed(stack, 200);
    ASSERT_EQ(stack.size(), 200u);
    ASSERT_EQ(frames.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(frames[size_t(i)].functionName.str(), "f" + std::to_string(i));
        EXPECT_EQ(frames[size_t(i)].line, uint32_t(i + 1));
        EXPECT_EQ(frames[size_t(i)].column, uint32_t(i + 2));
        EXPECT_EQ(frames[size_t(i)].fileName.str(), "a.vesk");
    }
    EXPECT_EQ(stack.back().functionName.str(), "f199");
}

TEST(CallStack, PopAndTruncateDropOnlyLiveFrames) {
    CallStack stack;
    pushed(stack, 5);
    stack.pop();
    EXPECT_EQ(stack.size(), 4u);
    stack.truncate(10); // never grows
    EXPECT_EQ(stack.size(), 4u);
    stack.truncate(2);
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(std::vector<StackFrame>(stack).size(), 2u);
    stack.pop();
    stack.pop();
    stack.pop(); // an empty stack stays empty
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.begin(), stack.end());
    // Spare frames left by popping are overwritten, not shown.
    stack.push(Name("again"), FilePath("b.vesk"), 7, 8, nullptr);
    std::vector<StackFrame> frames = stack;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].functionName.str(), "again");
    EXPECT_EQ(frames[0].fileName.str(), "b.vesk");
}
