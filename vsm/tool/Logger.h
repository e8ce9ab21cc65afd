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
    // Colour escapes on standard output and on standard error: each only when
    // its stream is a terminal and NO_COLOR is unset (or empty).
    bool color;
    bool errorColor;
    bool json = false;

    void info(const std::string& label, const std::string& message);
    void error(const std::string& message);
    // A bold yellow "warning" line on standard error, also in JSON mode.
    void warning(const std::string& message);

private:
    Logger();
};

}  // namespace vsm
