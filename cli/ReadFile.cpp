/*
 * Reads a source file through readSourceFile and reports a failure on standard error.
 */
#include "cli/CLI.h"
#include "frontend/SourceFile.h"

#include <iostream>

namespace vesk {

std::optional<std::string> CLI::tryReadFile(const std::string& path) {
    std::string text, error;
    if (!readSourceFile(path, text, error)) {
        std::cerr << "Error: could not open file '" << path << "'" << std::endl;
        return std::nullopt;
    }
    return text;
}

// An empty result can mean an empty or an unreadable file; tryReadFile tells them apart.
std::string CLI::readFile(const std::string& path) { return tryReadFile(path).value_or(std::string()); }

} // namespace vesk
