/*
 * Starts another program, waits for it and translates how it ended into one exit status. Two
 * scope-bound helpers surround the wait: one makes this process ignore the terminal's interrupt
 * and quit signals and later restores the saved handling, the other holds the spawn attributes
 * that give the child default handling again. Both live until runChildProcess returns, so each
 * return path restores the signals.
 */
#include "cli/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vesk {

namespace {

// While the child runs, the terminal's interrupt and quit keys are meant for it; `vesk`
// ignores them as a shell does and ends right after the child.
class TerminalSignalsIgnored {
public:
    TerminalSignalsIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~TerminalSignalsIgnored()
    {
        sigaction(SIGINT, &savedInterrupt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
    }
    // A copy would restore the saved handling a second time, at the wrong moment.
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

private:
    struct sigaction savedInterrupt_ {};
    struct sigaction savedQuit_ {};
};

class SpawnAttributes {
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&attributes_);
        // The child starts with default signal handling and nothing blocked, whatever `vesk`
        // ignores or blocks while it waits.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        // The two sets filled in above take effect only with these flags. Ignored signals stay
        // ignored across exec, so without SETSIGDEF the child would ignore Ctrl+C too.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

} // namespace

int runChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow the strings' own storage, so arguments must stay unchanged until the
    // spawn call is done. The const_cast only satisfies the char* const[] parameter, and the list
    // must end with a null pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Text still buffered here would otherwise appear after the child's output.
    std::cout.flush();
    std::cerr.flush();
    TerminalSignalsIgnored ignored;
    SpawnAttributes attributes;
    pid_t child = 0;
    // These calls return the error number instead of setting errno, so the message below uses the
    // result.
    int error = searchPath ? posix_spawnp(&child, program.c_str(), nullptr, attributes.get(), argv.data(), environ)
                           : posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv.data(), environ);
    if (error != 0) {
        std::cerr << "Error: could not start '" << program << "': " << std::strerror(error) << std::endl;
        return 127;
    }
    int status = 0;
    // A signal handled during the wait interrupts waitpid with EINTR; the child is still there, so
    // the wait starts again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "Error: lost track of '" << program << "': " << std::strerror(errno) << std::endl;
            return 1;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        const char* name = sigabbrev_np(signal);
        std::cerr << "Error: '" << program << "' was ended by signal " << signal;
        if (name)
            std::cerr << " (SIG" << name << ")";
        std::cerr << std::endl;
        // The shells' convention: a child ended by SIGKILL, number 9, gives 137.
        return 128 + signal;
    }
    return 1;
}

} // namespace vesk
