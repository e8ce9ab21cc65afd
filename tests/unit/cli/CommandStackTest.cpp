#include "cli/CommandStack.h"
#include "runtime/interpreter/StackGuard.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

constexpr std::size_t STACK_SIZE = std::size_t(256) << 20;

// Uses about `bytes` of stack, one frame of 64 KiB after another.
int descend(std::size_t bytes) {
    volatile char frame[1 << 16];
    frame[0] = 1;
    frame[sizeof frame - 1] = 1;
    if (bytes <= sizeof frame) return frame[0];
    return descend(bytes - sizeof frame) + frame[sizeof frame - 1];
}

struct Probe {
    bool ran = false;
    const char* limit = nullptr;
    const char* local = nullptr;
    int depth = 0;
};

} // namespace

// The command runs on a stack far larger than a thread's usual 8 MiB, the stack guard knows
// its bounds while it runs, and the caller's own stack is what the guard sees again after.
TEST(CommandStack, RunsTheCommandOnALargeStackWhoseBoundsTheGuardKnows) {
    Probe probe;
    const char* before = stackLimitOfCurrentThread(0);
    bool started = CommandStack::run(STACK_SIZE, [](void* data) {
        auto* probe = static_cast<Probe*>(data);
        char local = 0;
        probe->ran = true;
        probe->local = &local;
        probe->limit = stackLimitOfCurrentThread(0);
        probe->depth = descend(std::size_t(16) << 20); // twice the usual whole stack
    }, &probe);
    ASSERT_TRUE(started);
    EXPECT_TRUE(probe.ran);
    EXPECT_GT(probe.depth, 0);
    ASSERT_NE(probe.limit, nullptr);
    EXPECT_GT(probe.local, probe.limit);
    EXPECT_LE(probe.local, probe.limit + STACK_SIZE);
    EXPECT_EQ(stackLimitOfCurrentThread(0), before);
}
