#include "stdlib/system/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "stdlib/system/ExitFlush.h"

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

} // namespace

int64_t Process::execute(const std::string& command) {
    if (!runnable(command)) return -1;
    std::fflush(nullptr); // what the script printed comes before what the command prints
    return int64_t(std::system(command.c_str()));
}

int64_t Process::spawn(const std::string& command) {
    if (!runnable(command)) return -1;
    std::fflush(nullptr); // buffered output must not be written twice, once by the child
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Only async-signal-safe calls in the child of a process that may run threads: run the
        // shell in place, and leave with _exit so no exit handler or destructor of the
        // parent's copy runs here.
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    reapInBackground(child);
    return int64_t(child);
}

void Process::exit(int32_t code) {
    ExitFlush::runAll();
    std::exit(code);
}

int64_t Process::pid() { return int64_t(::getpid()); }

} // namespace vesk::stdlib
