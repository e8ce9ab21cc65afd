#include "runtime/gc/GC.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/objects/StringObject.h"
#include "tests/unit/runtime/RootedHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

namespace {

// A kept trace of `frames`, as a throw makes it.
StringObject* keptTrace(RootedHeap& heap, const std::vector<StackFrame>& frames) {
    StringObject* made = heap.gc.allocateTrace(frames.data(), frames.data() + frames.size());
    heap.kept().push_back(Value(made));
    return made;
}

std::vector<StackFrame> framesOfEveryShape() {
    return {
        StackFrame(Name("main"), FilePath("app.vesk"), 3, 5),
        StackFrame(Name(""), FilePath("app.vesk"), 10, 9),
        StackFrame(Name("noFile"), FilePath(""), 7, 2),
        StackFrame(Name("native"), FilePath(""), 0, 0),
    };
}

} // namespace

// A kept trace is text written on its first read: every way of reading it gives the text the
// frames format to, its accounted size does not move when the text is written, and it stays
// the same through collections after the frames it was made from are gone.
TEST(StackTraceText, KeptTraceReadsAsItsFormattedText) {
    RootedHeap heap;
    std::vector<StackFrame> frames = framesOfEveryShape();
    const std::string expected = Interpreter::formatStackTrace(frames);
    StringObject* byView = keptTrace(heap, frames);
    StringObject* byText = keptTrace(heap, frames);
    StringObject* byJoin = keptTrace(heap, frames);
    uint64_t accounted = byView->getMemorySize();
    frames.assign(frames.size(), StackFrame(Name("gone"), FilePath("gone.vesk"), 1, 1));
    heap.gc.collect();
    EXPECT_FALSE(byView->empty());
    EXPECT_EQ(byView->view(), expected);
    EXPECT_EQ(byView->text(), expected);
    EXPECT_EQ(byView->getMemorySize(), accounted);
    EXPECT_EQ(byText->text(), expected);
    EXPECT_EQ(std::strlen(byText->text().c_str()), expected.size()); // terminated where C code reads it
    EXPECT_EQ(heap.gc.joinStrings(*byJoin, "!")->text(), expected + "!");
    heap.gc.collect();
    EXPECT_EQ(byView->text(), expected);
}

// One frame, and more frames than the largest pooled cell holds (a block of its own); traces
// nobody keeps are freed with their written text (the sanitizer build reports a leak).
TEST(StackTraceText, KeptTraceOfOneAndOfManyFrames) {
    RootedHeap heap;
    std::vector<StackFrame> one = {StackFrame(Name("only"), FilePath(""), 4, 1)};
    std::vector<StackFrame> many;
    for (uint32_t i = 1; i <= 40; ++i) many.emplace_back(Name("f" + std::to_string(i)), FilePath("deep.vesk"), i, i);
    EXPECT_EQ(keptTrace(heap, one)->text(), "Stack trace (most recent call first):\n  at only (line 4, col 1)\n");
    EXPECT_EQ(keptTrace(heap, many)->view(), Interpreter::formatStackTrace(many));
    uint64_t before = heap.gc.objectCount;
    for (int i = 0; i < 3; ++i) {
        StringObject* dropped = heap.gc.allocateTrace(many.data(), many.data() + many.size());
        if (i == 0) (void)dropped->text();
    }
    heap.gc.collect();
    EXPECT_EQ(heap.gc.objectCount, before);
}
