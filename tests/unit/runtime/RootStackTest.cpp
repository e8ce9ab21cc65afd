#include "runtime/interpreter/RootStack.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vesk;

namespace {

RootStack stackOf(std::initializer_list<int64_t> numbers) {
    RootStack roots;
    for (int64_t n : numbers) roots.push_back(Value::fromInt(n));
    return roots;
}

} // namespace

TEST(RootStack, ViewReadsTheValuesFromItsMark) {
    RootStack roots = stackOf({1, 2, 3});
    ValueSpan tail = roots.view(1);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(int64_t(tail[0].integer), 2);
    EXPECT_EQ(int64_t(tail[1].integer), 3);
    EXPECT_TRUE(roots.view(3).empty());
    roots.truncate(1);
    EXPECT_EQ(roots.size(), 1u);
    EXPECT_EQ(int64_t(roots.back().integer), 1);
}

// A view that is done with before the next push is sound, and a copy made from a view outlives
// any push.
TEST(RootStack, ViewUsedBeforeAPushAndCopiesKeptAcrossPushes) {
    RootStack roots = stackOf({1, 2});
    std::vector<Value> kept;
    {
        ValueSpan arguments = roots.view(0);
        EXPECT_EQ(int64_t(arguments[1].integer), 2);
        kept = arguments.toVector();
    }
    for (int64_t i = 0; i < 1000; ++i) roots.push_back(Value::fromInt(i)); // moves the storage
    ValueSpan fresh = roots.view(0);
    EXPECT_EQ(int64_t(fresh[1].integer), 2);
    EXPECT_EQ(int64_t(kept[1].integer), 2);
}

// Evaluation states are swapped whole between script threads: a view keeps reading its own
// stack, whose pushes alone count for it.
TEST(RootStack, ViewFollowsItsStackThroughASwap) {
    RootStack mine = stackOf({7});
    RootStack other = stackOf({8});
    ValueSpan view = mine.view(0);
    std::swap(mine, other);
    mine.push_back(Value::fromInt(9)); // now the other thread's stack
    EXPECT_EQ(int64_t(view[0].integer), 7);
}

#ifndef NDEBUG
// Debug builds stop at a read through a view made before a push or a cut of its stack, whether
// or not that push happened to move the storage.
TEST(RootStackDeathTest, ViewReadAfterAPushOrCutStops) {
    const char* fault = "temporary roots read in place after a push or cut";
    EXPECT_DEATH(
        {
            RootStack roots = stackOf({1, 2, 3, 4});
            roots.truncate(2); // room for two more: the next push does not move the storage
            ValueSpan arguments = roots.view(0);
            roots.push_back(Value::fromInt(5));
            (void)arguments[0];
        },
        fault);
    EXPECT_DEATH(
        {
            RootStack roots = stackOf({1, 2, 3});
            ValueSpan arguments = roots.view(1);
            roots.pop_back();
            (void)arguments.toVector();
        },
        fault);
}
#endif
