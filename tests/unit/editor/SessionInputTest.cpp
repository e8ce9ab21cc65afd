// Reading ahead over a real pipe: what has arrived is read without waiting for more, a message
// begun is read whole, and a grace waits for a message on its way.
#include "editor/protocol/FdStreamBuf.h"
#include "editor/protocol/SessionInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <istream>
#include <string>
#include <thread>
#include <unistd.h>

using vesk::editor::FdStreamBuf;
using vesk::editor::MessageQueue;

namespace {

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

void writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        ASSERT_GT(written, 0);
        done += size_t(written);
    }
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        closeWriting();
        ::close(fds[0]);
    }
    void closeWriting() {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
};

MessageQueue<std::string> queueOver(std::istream& in) {
    return MessageQueue<std::string>(in, [](std::string& body) { return body; });
}

} // namespace

TEST(SessionInput, ReadsAheadWhatHasArrivedAndNoMore) {
    Pipe pipe;
    FdStreamBuf buffer(pipe.fds[0]);
    std::istream in(&buffer);
    auto queue = queueOver(in);
    writeAll(pipe.fds[1], frame("a") + frame("b") + frame("c"));
    std::string next;
    ASSERT_TRUE(queue.next(next));
    EXPECT_EQ(next, "a");
    EXPECT_EQ(queue.readArrived(), 2u);
    // Nothing more has arrived: the read ahead returns at once instead of waiting.
    EXPECT_EQ(queue.readArrived(), 0u);
    ASSERT_EQ(queue.ahead().size(), 2u);
    EXPECT_EQ(queue.ahead()[0].first, "b");
    EXPECT_FALSE(queue.ended());

    // A message whose head has arrived is read whole, its rest waited for.
    std::string head = frame("late body");
    writeAll(pipe.fds[1], head.substr(0, 20));
    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(pipe.fds[1], head.substr(20));
    });
    EXPECT_EQ(queue.readArrived(), 1u);
    rest.join();
    for (const char* expected : {"b", "c", "late body"}) {
        ASSERT_TRUE(queue.next(next));
        EXPECT_EQ(next, expected);
    }

    // The end of input shows as arrived: the queue learns that nothing more will come.
    pipe.closeWriting();
    EXPECT_EQ(queue.readArrived(), 0u);
    EXPECT_TRUE(queue.ended());
    EXPECT_FALSE(queue.next(next));
}

TEST(SessionInput, AGraceWaitsForAMessageOnItsWay) {
    Pipe pipe;
    FdStreamBuf buffer(pipe.fds[0]);
    std::istream in(&buffer);
    auto queue = queueOver(in);

    // Nothing comes: the whole grace is waited, then nothing is read.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.readArrived(100), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    // A message sent during the grace is taken.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeAll(pipe.fds[1], frame("soon"));
    });
    EXPECT_EQ(queue.readArrived(600000), 1u);
    sender.join();
    ASSERT_EQ(queue.ahead().size(), 1u);
    EXPECT_EQ(queue.ahead()[0].first, "soon");
}
