// Opening a file when the process has no descriptor left: a collection closes the files that
// only unreachable script objects held, and the opening succeeds on its second try.
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/native/DescriptorShortage.h"
#include "runtime/native/ObjectBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

using namespace vesk;

namespace {

struct OpenFile {
    int fd;
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() { ::close(fd); }
};

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// A script object whose only hold on an open file is a method's capture.
Value fileObject(Interpreter& interpreter, int fd) {
    auto file = std::make_shared<OpenFile>(fd);
    return ObjectBuilder(interpreter, "File")
        .function("fd", [file](const std::vector<Value>&) { return Value::fromInt(file->fd); })
        .value();
}

class DescriptorShortage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit low = saved;
        low.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved); }

    // Leaves every free descriptor to a file object that nothing reaches.
    void exhaust() {
        for (int fd; (fd = openNull()) >= 0;) fileObject(interpreter, fd);
    }

    rlimit saved{};
    DiagnosticEngine engine;
    Interpreter interpreter{engine};
};

} // namespace

TEST_F(DescriptorShortage, DroppedFilesAreCollectedToMakeRoom) {
    exhaust();
    int fd = -1;
    uint64_t before = interpreter.collector.collections;
    bool opened = openOrCollect(interpreter, [&] { return (fd = openNull()) >= 0; });
    ::close(fd);
    EXPECT_TRUE(opened);
    EXPECT_EQ(interpreter.collector.collections, before + 1);
}

TEST_F(DescriptorShortage, FilesStillHeldStayOpenAndTheOpeningFails) {
    std::vector<std::unique_ptr<OpenFile>> held;
    for (int fd; (fd = openNull()) >= 0;) held.push_back(std::make_unique<OpenFile>(fd));
    int fd = -1;
    bool opened = openOrCollect(interpreter, [&] { return (fd = openNull()) >= 0; });
    bool ranOut = descriptorsRanOut(errno);
    held.clear();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(ranOut);
    // Any other failure is not retried.
    uint64_t before = interpreter.collector.collections;
    EXPECT_FALSE(openOrCollect(interpreter, [] { return ::open("/nonexistent-dir/x", O_RDONLY) >= 0; }));
    EXPECT_EQ(interpreter.collector.collections, before);
}
