#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace vesk;

// The trace text is measured and then written in place: every shape of frame and every width of
// number must come out exactly as written out by hand.
TEST(StackTraceText, EveryFrameShapeInnermostFirst) {
    std::vector<StackFrame> frames = {
        StackFrame(Name("main"), FilePath("app.vesk"), 3, 5),
        StackFrame(Name(""), FilePath("app.vesk"), 10, 9),
        StackFrame(Name("noFile"), FilePath(""), 7, 2),
        StackFrame(Name("native"), FilePath(""), 0, 0),
        StackFrame(Name("wide"), FilePath("dir/b.vesk"), UINT32_MAX, 0),
    };
    EXPECT_EQ(Interpreter::formatStackTrace(frames),
              "Stack trace (most recent call first):\n"
              "  at wide (dir/b.vesk:4294967295:0)\n"
              "  at native\n"
              "  at noFile (line 7, col 2)\n"
              "  at <anonymous> (app.vesk:10:9)\n"
              "  at main (app.vesk:3:5)\n");
}

TEST(StackTraceText, NoFramesGiveNoText) {
    EXPECT_EQ(Interpreter::formatStackTrace(std::vector<StackFrame>()), "");
}

TEST(StackTraceText, NumbersAtEachWidthBoundary) {
    for (uint32_t number : {0u, 9u, 10u, 99u, 100u, 999999999u, 1000000000u}) {
        std::vector<StackFrame> frames = {StackFrame(Name("f"), FilePath(""), number + 1, number)};
        EXPECT_EQ(Interpreter::formatStackTrace(frames), "Stack trace (most recent call first):\n  at f (line " +
                                                             std::to_string(number + 1) + ", col " +
                                                             std::to_string(number) + ")\n");
    }
}
