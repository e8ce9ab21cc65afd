#pragma once

#include <cstdint>
#include <string>

namespace vsm {

// The process-wide output of vsm: progress lines on standard output (silent
// in JSON mode), error lines on standard error.
class Logger {
public:
    static Logger& instance();

    int32_t verbosity = 0;
    bool color = true;
    bool json = false;

    void info(const std::string& label, const std::string& message);
    void error(const std::string& message);
    // A bold yellow "warning" line on standard error, also in JSON mode.
    void warning(const std::string& message);

private:
    Logger() = default;
};

}  // namespace vsm
