#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

// The parsed command line: command word, plain words, words after "--",
// flags and options (names without their dashes).
struct Args {
    std::string command;
    std::vector<std::string> positionals;
    std::vector<std::string> passthrough;
    std::unordered_map<std::string, bool> flags;
    std::unordered_map<std::string, std::string> options;

    static Args parse(int argc, const char* const* argv);

    bool hasFlag(const std::string& name) const;
    std::string getOption(const std::string& name, const std::string& defaultValue = "") const;
};

}  // namespace vsm
