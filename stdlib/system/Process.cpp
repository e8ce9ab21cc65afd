#include "stdlib/system/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "stdlib/system/ExitFlush.h"
#include "stdlib/system/ProcessEnvironment.h"
#include "stdlib/system/ScriptExit.h"
#include "stdlib/system/StandardOutput.h"

namespace vesk::stdlib {

namespace {

bool runnable(const std::string& command) { return command.find('\0') == std::string::npos; }

// Waits for one child so its exit status is collected as soon as it ends.
void reapInBackground(pid_t child) {
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is collected when this process ends.
    }
}

// Starts "/bin/sh -c command" with the environment copied at one moment (another thread may
// change it meanwhile) and the interrupt and quit signals at their defaults; -1 when no shell
// could be started.
pid_t startShell(const std::string& command) {
    std::vector<std::string> entries = ProcessEnvironment::snapshot();
    std::vector<char*> environment;
    environment.reserve(entries.size() + 1);
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    int failure = posix_spawn(&child, "/bin/sh", nullptr, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? child : -1;
}

// While any command runs in the foreground, an interrupt or quit from the terminal goes to the
// command alone, as with system(3): the process ignores both until the last such command ends.
class ForegroundCommand {
public:
    ForegroundCommand() {
        std::lock_guard guard(lock());
        if (running()++ > 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &savedInterrupt());
        ::sigaction(SIGQUIT, &ignore, &savedQuit());
    }
    ~ForegroundCommand() {
        std::lock_guard guard(lock());
        if (--running() > 0) return;
        ::sigaction(SIGINT, &savedInterrupt(), nullptr);
        ::sigaction(SIGQUIT, &savedQuit(), nullptr);
    }
    ForegroundCommand(const ForegroundCommand&) = delete;
    ForegroundCommand& operator=(const ForegroundCommand&) = delete;

private:
    static std::mutex& lock() {
        static std::mutex mutex;
        return mutex;
    }
    static int& running() {
        static int count = 0;
        return count;
    }
    static struct sigaction& savedInterrupt() {
        static struct sigaction action {};
        return action;
    }
    static struct sigaction& savedQuit() {
        static struct sigaction action {};
        return action;
    }
};

} // namespace

int64_t Process::execute(const std::string& command) {
    if (!runnable(command)) return -1;
    std::fflush(nullptr); // what the script printed comes before what the command prints
    ForegroundCommand foreground;
    pid_t child = startShell(command);
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return int64_t(status);
}

int64_t Process::spawn(const std::string& command) {
    if (!runnable(command)) return -1;
    std::fflush(nullptr); // buffered output must not be written twice, once by the child
    pid_t child = startShell(command);
    if (child < 0) return -1;
    reapInBackground(child);
    return int64_t(child);
}

void Process::exit(int32_t code) {
    ExitFlush::runAll();
    std::exit(statusAfterOutput(ScriptExit::statusFor(code)));
}

int64_t Process::pid() { return int64_t(::getpid()); }

} // namespace vesk::stdlib
