/*
 * Runs a child process to its end and returns its output and exit status in one CapturedRun. The
 * pipes are opened first, the child is spawned onto them, and the parent then gives up its write
 * ends and reads until both streams close. Only after that is the child reaped, because waiting
 * first could block forever on a child stuck writing to a full pipe.
 */
#include "vsm/tool/CapturedRun.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vsm {

namespace {

// Both ends of a pipe, closed on every way out.
struct Pipe {
    // -1 marks an end that is not open, which keeps the destructor from closing a descriptor twice
    // after closeWrite.
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these descriptors out of the child; the copies dup2 puts on its
        // standard streams do not inherit the mark.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    ~Pipe() {
        closeWrite();
        if (read >= 0) ::close(read);
    }
};

// Copies the environment without the names in `unset` or redefined by `set`, then appends `set`,
// so no inherited duplicate competes with a new value. The "=" is part of the comparison: setting
// "LANGUAGE=en" leaves an inherited "LANG=C" alone, since "LANGU" differs from "LANG=".
std::vector<std::string> environmentWithout(const std::vector<std::string>& unset, const std::vector<std::string>& set) {
    std::vector<std::string> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
            return s.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced && std::find(unset.begin(), unset.end(), name) == unset.end()) kept.push_back(text);
    }
    kept.insert(kept.end(), set.begin(), set.end());
    return kept;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive them unchanged. The
// closing null is how the spawn call finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

CapturedRun runCaptured(const std::vector<std::string>& argv, const std::vector<std::string>& unset,
                        const std::vector<std::string>& set) {
    CapturedRun run;
    Pipe out, err;
    if (!out.open() || !err.open()) {
        run.startError = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    // Copied because the spawn call takes pointers to non-const char. `argv` must hold at least
    // the program's name.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = environmentWithout(unset, set);
    std::vector<char*> argumentPointers = pointersTo(arguments);
    std::vector<char*> environmentPointers = pointersTo(environment);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                               environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, reading that pipe would never reach its end, and the
    // loop below would not finish.
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        // posix_spawnp returns the error number instead of setting errno.
        run.startError = spawned;
        return run;
    }
    run.started = true;

    // Both streams are read as they come, so a child filling one never waits on the other.
    pollfd streams[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    char buffer[65536];
    int open = 2;
    while (open > 0) {
        if (::poll(streams, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable too: a pipe closed with nothing left in it may report
            // only that, and the read then returns 0.
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // poll skips a negative descriptor, so the finished stream stays in its slot while
                // the other is read.
                streams[i].fd = -1;
                --open;
                continue;
            }
            sinks[i]->append(buffer, static_cast<size_t>(got));
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace vsm
