/*
 * Runs real commands, a real exit and real environment changes, and checks what the system
 * reports. Started children are followed through /proc or through files they write in /tmp, polled
 * for a limited time because spawn does not wait for them. The exit test forks first, as the call
 * under test ends its process. The last test changes the environment in one thread while another
 * starts commands.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "stdlib/system/ExitFlush.h"
#include "stdlib/system/OperatingSystem.h"
#include "stdlib/system/Process.h"

using vesk::stdlib::ExitFlush;
using vesk::stdlib::OperatingSystem;
using vesk::stdlib::Process;

namespace {

// The state letter of /proc/<pid>/stat, or 0 once the process is gone.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name stands in parentheses and may hold spaces or ')' itself, so the last ')'
    // counts. In "123 (sh) Z 1" it is at 7 and the state at 9.
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

} // namespace

TEST(ProcessTest, ExecuteReturnsTheRawWaitStatus) {
    // The exit code sits in the second byte: 3 * 256 = 768, and the shell's 127 for an unknown
    // command gives 32512.
    EXPECT_EQ(Process::execute("exit 3"), 768);
    EXPECT_EQ(Process::execute("true"), 0);
    EXPECT_EQ(Process::execute("no-such-command-vesk 2>/dev/null"), 32512);
    // Cut at the NUL, the command would be "true" and return 0; -1 shows it was refused.
    EXPECT_EQ(Process::execute(std::string("true\0; exit 4", 13)), -1);
}

TEST(ProcessTest, SpawnedChildrenAreReaped) {
    int64_t child = Process::spawn("exit 0");
    ASSERT_GT(child, 0);
    EXPECT_NE(child, Process::pid());
    // The child must vanish completely, not stay behind as a zombie.
    char state = 'R';
    // Waits up to five seconds. A zombie keeps its /proc entry with state Z, so only 0 ends the
    // loop early.
    for (int i = 0; i < 500 && (state = processState(pid_t(child))) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state, 0) << "child still listed in state " << state;
}

TEST(ProcessTest, SpawnedCommandRunsInTheShell) {
    std::string marker = "/tmp/vesk-spawn-" + std::to_string(::getpid());
    std::remove(marker.c_str());
    ASSERT_GT(Process::spawn("echo spawned > " + marker), 0);
    std::string text;
    // The shell creates the file before echo fills it, so the loop waits for text, not for the
    // file.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(marker);
        std::getline(in, text);
    }
    EXPECT_EQ(text, "spawned");
    std::remove(marker.c_str());
    EXPECT_EQ(Process::spawn(std::string("a\0b", 3)), -1);
}

TEST(ProcessTest, ExitFlushesRegisteredWritersAndStandardOutput) {
    std::string target = "/tmp/vesk-exit-" + std::to_string(::getpid());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A fully buffered writer, like a CSV file that has not been closed.
        FILE* file = std::fopen(target.c_str(), "w");
        // Static, because the stream uses the buffer until the process ends. The six bytes of the
        // row stay in it until something flushes them.
        static char buffer[1 << 16];
        std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
        std::fputs("row 1\n", file);
        ExitFlush::add([file] { std::fflush(file); });
        Process::exit(259); // the low 8 bits: 3
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "row 1");
    std::remove(target.c_str());
}

TEST(OperatingSystemTest, EnvironmentReadsAndWrites) {
    OperatingSystem::setEnv("VESK_OS_TEST", "one");
    EXPECT_EQ(OperatingSystem::getEnv("VESK_OS_TEST"), "one");
    OperatingSystem::setEnv("VESK_OS_TEST", "two");
    EXPECT_EQ(OperatingSystem::getEnv("VESK_OS_TEST"), "two");
    // Texts with a NUL inside would set a different variable or value: refused.
    OperatingSystem::setEnv("VESK_OS_TEST", std::string("th\0ree", 6));
    OperatingSystem::setEnv(std::string("VESK_OS_TEST\0X", 14), "four");
    EXPECT_EQ(OperatingSystem::getEnv("VESK_OS_TEST"), "two");
    OperatingSystem::setEnv("", "x");
    // Stored as "A=B=x", this would read back as variable A with value "B=x".
    OperatingSystem::setEnv("A=B", "x");
    EXPECT_EQ(OperatingSystem::getEnv("A"), "");
    EXPECT_EQ(OperatingSystem::getEnv("VESK_OS_NEVER_SET"), "");
    EXPECT_EQ(OperatingSystem::getEnv(""), "");
}

TEST(OperatingSystemTest, HostAndDirectories) {
    EXPECT_EQ(OperatingSystem::name(), "Linux");
    EXPECT_EQ(OperatingSystem::architecture(), "x86_64");
    EXPECT_FALSE(OperatingSystem::hostname().empty());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(OperatingSystem::currentDirectory(), cwd);
}

// Commands started while another thread keeps changing the environment start every time, with
// the environment of one moment.
TEST(ProcessTest, CommandsStartWhileTheEnvironmentChanges) {
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // Names repeat after 97 steps and lengths after 50, so a name set again gets a value of
        // another length: VESK_RACE_0 has 0 characters at first, then 47.
        for (int i = 0; i < 4000 && !done; ++i)
            OperatingSystem::setEnv("VESK_RACE_" + std::to_string(i % 97), std::string(size_t(i % 50), 'x'));
    });
    int failures = 0;
    for (int i = 0; i < 300; ++i)
        if (Process::execute("true") != 0) ++failures;
    done = true;
    changer.join();
    EXPECT_EQ(failures, 0);
    // The child sees what was set before it started.
    OperatingSystem::setEnv("VESK_SEEN_BY_CHILD", "yes");
    // The command succeeds only if the child inherited the variable.
    EXPECT_EQ(Process::execute("test \"$VESK_SEEN_BY_CHILD\" = yes"), 0);
}
