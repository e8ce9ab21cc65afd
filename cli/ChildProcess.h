#pragma once

#include <string>
#include <vector>

namespace vesk {

// Starts program with the argument vector (arguments[0] is the name the child sees) and no
// shell in between, so every argument reaches it byte for byte. The child shares the
// terminal and the environment; while it runs, interrupts from the terminal are left to it.
// With searchPath, a program name without a slash is looked up in PATH.
// Returns the child's exit status; when it cannot be started (127) or is ended by a signal
// (128 + the signal's number), an error line on standard error says so.
int runChildProcess(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);

} // namespace vesk
