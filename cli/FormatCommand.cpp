#include "cli/CLI.h"

#include "cli/format/Formatter.h"
#include "frontend/WholeFileWrite.h"

#include <iostream>
#include <sys/stat.h>

namespace vesk {

namespace {

// The layout of every formatted file; the language server formats with the same.
const fmt::FormatOptions FORMAT_OPTIONS{};

bool pathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

int CLI::formatCommand(const std::string& path, bool write)
{
    std::optional<std::string> text = tryReadFile(path);
    if (!text) {
        if (!pathExists(path))
            std::cerr << "Error: file not found '" << path << "'" << std::endl;
        return 1;
    }
    const std::string formatted = fmt::Formatter::format(*text, FORMAT_OPTIONS);
    if (!write) {
        std::cout << formatted << std::flush;
        return 0;
    }
    // Only a file the user may write is written, keeping its owner, mode and links; where it
    // can be replaced whole, a failed write leaves it as it was.
    WriteFailure failure;
    if (!writeWholeFile(path, formatted, WriteTarget::RegularOnly, failure)) {
        if (failure.openRefused)
            std::cerr << "Error: could not open file '" << path << "' for writing." << std::endl;
        else
            std::cerr << "Error: could not write file '" << path << "': " << failure.reason << std::endl;
        return 1;
    }
    std::cout << "\u2713 File formatted: " << path << std::endl;
    return 0;
}

} // namespace vesk
