/*
 * Prints progress to standard output, and errors and warnings to standard error, through one
 * shared instance that settles colour when first used.
 */
#include "vsm/tool/Logger.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace vsm {

namespace {

bool colourWanted(int fd) {
    const char* noColor = std::getenv("NO_COLOR");
    return ::isatty(fd) == 1 && !(noColor && *noColor);
}

}  // namespace

Logger::Logger() : color(colourWanted(STDOUT_FILENO)), errorColor(colourWanted(STDERR_FILENO)) {}

Logger& Logger::instance() {
    // Never deleted, so destructors running at exit can still log.
    static Logger* logger = new Logger();  // lives until the process ends
    return *logger;
}

void Logger::info(const std::string& label, const std::string& message) {
    if (json) return;
    if (color) std::cout << "\x1b[1;32m" << label << "\x1b[0m " << message << "\n";
    else std::cout << label << " " << message << "\n";
    std::cout.flush();
}

void Logger::error(const std::string& message) {
    if (errorColor) std::cerr << "\x1b[1;31merror\x1b[0m: " << message << "\n";
    else std::cerr << "error: " << message << "\n";
}

}  // namespace vsm

namespace vsm {

void Logger::warning(const std::string& message) {
    // Pending progress goes out first, so on a shared terminal the warning appears after the lines
    // that preceded it.
    std::cout.flush();
    if (errorColor) std::cerr << "\x1b[1;33mwarning\x1b[0m: " << message << "\n";
    else std::cerr << "warning: " << message << "\n";
}

}  // namespace vsm
