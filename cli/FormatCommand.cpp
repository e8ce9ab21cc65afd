#include "cli/CLI.h"

#include "cli/format/FileText.h"
#include "cli/format/Formatter.h"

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
    // Through a temporary file renamed into place: a failed write never leaves the file
    // truncated or half written.
    std::string error;
    if (!fmt::replaceFileText(path, formatted, error)) {
        std::cerr << "Error: could not open file '" << path << "' for writing." << std::endl;
        return 1;
    }
    std::cout << "\u2713 File formatted: " << path << std::endl;
    return 0;
}

} // namespace vesk
