#pragma once

#include <cstdint>
#include <string>

namespace vesk::stdlib {

// Shell commands, child processes and the end of the process, behind the process module.
class Process {
public:
    // Runs the command through the shell and waits: the raw wait status (exit code × 256 for a
    // normal end), or -1 when no shell could be started or the text holds a NUL byte.
    static int64_t execute(const std::string& command);
    // Starts the command through the shell in a child process and returns at once: the child's
    // id, or -1. The child is reaped in the background when it ends, so none lingers as a zombie.
    static int64_t spawn(const std::string& command);
    // Flushes the registered writers and the standard streams, then ends the process.
    [[noreturn]] static void exit(int32_t code);
    static int64_t pid();
};

} // namespace vesk::stdlib
