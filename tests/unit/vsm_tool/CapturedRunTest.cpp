/*
 * Starts real programs through runCaptured and checks the output, exit status and start error it
 * returns. The tests rely on sh, printf and head being found on the system.
 */
#include "vsm/tool/CapturedRun.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

using vsm::runCaptured;

// Both streams are collected whole even when each holds more than a pipe does,
// and the exit status comes back.
TEST(CapturedRun, CollectsBothStreamsWhateverTheirSize) {
    // The shell fills standard output first and standard error after it. A parent that did not
    // drain both could leave the child blocked on a full pipe and wait forever.
    auto run = runCaptured({"sh", "-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2; exit 3"});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.out.size(), 300000u);
    EXPECT_EQ(run.err.size(), 200000u);
    EXPECT_EQ(run.exitStatus, 3);
}

TEST(CapturedRun, ArgumentsReachTheProgramAsTheyAre) {
    // printf repeats its format for each remaining argument, so the bars show where one argument
    // ends. A shell in between would have expanded $HOME and *.
    auto run = runCaptured({"printf", "%s|", "a b", "$HOME;", "*", "x\ny"});
    EXPECT_EQ(run.out, "a b|$HOME;|*|x\ny|");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(CapturedRun, TheEnvironmentLosesAndGainsTheNamedVariables) {
    ::setenv("VSM_CAPTURED_GONE", "there", 1);
    ::setenv("VSM_CAPTURED_SET", "old", 1);
    // ${NAME-unset} prints "unset" only if the variable is absent, so setting it to an empty
    // string would not pass.
    auto run = runCaptured({"sh", "-c", "echo \"${VSM_CAPTURED_GONE-unset} $VSM_CAPTURED_SET\""}, {"VSM_CAPTURED_GONE"},
                           {"VSM_CAPTURED_SET=new"});
    EXPECT_EQ(run.out, "unset new\n");
    ::unsetenv("VSM_CAPTURED_GONE");
    ::unsetenv("VSM_CAPTURED_SET");
}

TEST(CapturedRun, AProgramThatIsNotThereIsNotStarted) {
    // A missing program is told apart from one that ran and failed: started is false and
    // startError holds the errno value.
    auto run = runCaptured({"vsm-test-no-such-program"});
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.startError, ENOENT);
}
