#include "runtime/interpreter/CallStack.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

namespace {

// What a trace must hold: the names, places and lines of the live frames, innermost last.
std::vector<std::string> described(const std::vector<StackFrame>& frames) {
    std::vector<std::string> texts;
    for (const StackFrame& frame : frames)
        texts.push_back(frame.functionName.str() + "@" + frame.fileName.str() + ":" + std::to_string(frame.line) + ":" +
                        std::to_string(frame.column));
    return texts;
}

} // namespace

TEST(CallStack, TracesMatchTheLiveFramesAndNeverChangeAfterwards) {
    // Pushes, pops, cuts and traces in a fixed pseudo-random order: every trace holds the frames
    // live when it was taken, also after later traces took over or shared its storage.
    CallStack stack;
    std::vector<std::pair<CapturedStack, std::vector<std::string>>> kept;
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    int pushes = 0;
    for (int step = 0; step < 4000; ++step) {
        uint32_t choice = next(10);
        if (choice < 4) {
            ++pushes;
            stack.push(Name("f" + std::to_string(pushes % 7)), FilePath(pushes % 2 ? "a.vesk" : "b.vesk"),
                       uint32_t(pushes), uint32_t(step), nullptr);
        } else if (choice < 7) {
            stack.pop();
        } else if (choice == 7) {
            stack.truncate(stack.size() - next(uint32_t(stack.size()) + 1));
        } else {
            CapturedStack trace = stack.capture();
            std::vector<std::string> expected = described(stack);
            ASSERT_EQ(trace.size(), stack.size());
            ASSERT_EQ(described(trace.frames()), expected) << "step " << step;
            if (choice == 8) kept.emplace_back(trace, expected); // some traces are held, some dropped at once
        }
    }
    ASSERT_GT(kept.size(), 100u);
    for (const auto& [trace, expected] : kept) {
        EXPECT_EQ(described(trace.frames()), expected);
        for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace.at(i).line, trace.frames()[i].line);
    }
}

TEST(CallStack, TraceAfterUnwindingSharesTheDeeperTracesFrames) {
    CallStack stack;
    pushed(stack, 100);
    CapturedStack deep = stack.capture();
    stack.truncate(60);
    stack.pop(); // 59 live: each level out rethrows with no frame copied
    CapturedStack outer = stack.capture();
    ASSERT_EQ(outer.size(), 59u);
    for (size_t i = 0; i < 59; ++i) EXPECT_EQ(&outer.at(i), &deep.at(i));
    // Calls made and ended above the live frames (a catch block's) change nothing beneath.
    stack.push(Name("helper"), FilePath("c.vesk"), 1, 1, nullptr);
    stack.pop();
    EXPECT_EQ(&stack.capture().at(58), &deep.at(58));
    // Frames popped and pushed anew are taken afresh; the ones beneath them still shared.
    stack.truncate(30);
    stack.push(Name("other"), FilePath("c.vesk"), 9, 9, nullptr);
    CapturedStack branch = stack.capture();
    ASSERT_EQ(branch.size(), 31u);
    EXPECT_EQ(&branch.at(29), &deep.at(29));
    EXPECT_EQ(branch.at(30).functionName.str(), "other");
    EXPECT_EQ(deep.at(30).functionName.str(), "f30");
}

TEST(CallStack, TraceOfAnEmptyStackIsEmptyAndAListKeptAsATraceReadsBack) {
    CallStack stack;
    EXPECT_TRUE(stack.capture().empty());
    pushed(stack, 3);
    while (!stack.empty()) stack.pop();
    EXPECT_TRUE(stack.capture().empty());
    std::vector<StackFrame> list = {StackFrame(Name("a"), FilePath("x.vesk"), 1, 2),
                                    StackFrame(Name("b"), FilePath(""), 3, 4)};
    CapturedStack kept(list);
    EXPECT_EQ(described(kept.frames()), described(list));
    EXPECT_EQ(kept.at(1).functionName.str(), "b");
    EXPECT_TRUE(CapturedStack(std::vector<StackFrame>()).empty());
}

TEST(CallStack, TraceMovedOutLeavesAnEmptyOne) {
    CallStack stack;
    pushed(stack, 4);
    CapturedStack trace = stack.capture();
    CapturedStack taken = std::move(trace);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(trace.frames().size(), 0u);
    CapturedStack again;
    again = std::move(taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(again.at(3).functionName.str(), "f3");
}
