/*
 * Drives the serving loop with fake endpoints in place of real servers. The loop asks an endpoint
 * whether it is open and lets it serve; a hook on the fake then changes something from inside that
 * call, which is how a run comes to its end. The first callback given to run reports whether an
 * error was recorded.
 */
#include "runtime/async/ServingLoop.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace vesk;

namespace {

// An endpoint that counts what the loop asks of it and can act when serving.
class FakeEndpoint : public ServedEndpoint {
public:
    bool isOpen() const override { return open; }
    bool serveNext(int) override {
        ++served;
        // Runs after served has gone up, so a hook that compares served with 3 acts during the
        // third call.
        if (onServe) onServe(*this);
        return true;
    }
    void close() override {
        open = false;
        ++closes;
    }

    bool open = true;
    int served = 0;
    int closes = 0;
    std::function<void(FakeEndpoint&)> onServe;
};

} // namespace

TEST(ServingLoop, ReturnsWhenTheLastEndpointCloses) {
    ServingLoop loop;
    auto endpoint = std::make_shared<FakeEndpoint>();
    endpoint->onServe = [](FakeEndpoint& self) {
        // Clears the flag without going through close, so closes stays 0 unless the loop itself
        // closes an endpoint that is already shut.
        if (self.served == 3) self.open = false; // a handler closed its own server
    };
    loop.add(endpoint);
    loop.add(endpoint); // once only
    loop.add(nullptr);
    loop.run([] { return false; }, nullptr);
    EXPECT_EQ(endpoint->served, 3);
    EXPECT_EQ(endpoint->closes, 0);
    EXPECT_TRUE(loop.empty());
}

TEST(ServingLoop, InterruptClosesEveryOpenEndpoint) {
    ServingLoop loop;
    auto first = std::make_shared<FakeEndpoint>();
    auto second = std::make_shared<FakeEndpoint>();
    first->onServe = [](FakeEndpoint& self) {
        // The signal arrives during first's second serve. With first served ahead of second,
        // second reaches 2 only if the loop finishes the pass before it stops.
        if (self.served == 2) std::raise(SIGINT);
    };
    loop.add(first);
    loop.add(second);
    loop.run([] { return false; }, nullptr);
    EXPECT_TRUE(g_serverInterrupted.load());
    EXPECT_EQ(first->served, 2);
    EXPECT_EQ(second->served, 2); // one connection per pass each, alternately
    EXPECT_EQ(first->closes + second->closes, 2);
    EXPECT_TRUE(loop.empty());
}

TEST(ServingLoop, RecordedErrorStopsBeforeServing) {
    ServingLoop loop;
    auto endpoint = std::make_shared<FakeEndpoint>();
    loop.add(endpoint);
    loop.run([] { return true; }, nullptr);
    EXPECT_EQ(endpoint->served, 0);
    EXPECT_EQ(endpoint->closes, 1);
}

TEST(ServingLoop, NothingRegisteredReturnsAtOnce) {
    ServingLoop loop;
    g_serverInterrupted.store(true);
    loop.run([] { return false; }, nullptr);
    EXPECT_TRUE(g_serverInterrupted.load()); // untouched: the loop never started
    // The flag is shared by the entire process, so it is put back for the tests that run after
    // this one.
    g_serverInterrupted.store(false);
}
