#pragma once

#include <string>
#include <vector>

namespace vsm {

// What a program started by vsm to ask it something answered.
struct CapturedRun {
    bool started = false;  // false when the program could not be started
    int startError = 0;    // errno of the failed start (ENOENT: no such program on PATH)
    int exitStatus = -1;   // the exit status; -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs `argv[0]`, found on PATH, with `argv` as its arguments (no shell reads
// them) and standard input from /dev/null, and collects its standard output
// and error. The variables named in `unset` are left out of its environment,
// and `set` ("NAME=value") added.
CapturedRun runCaptured(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {},
                        const std::vector<std::string>& set = {});

}  // namespace vsm
