#pragma once

#include "cli/format/FormatOptions.h"

#include <string>

namespace vesk::fmt {

// Rewrites Vesk source into its canonical layout, line by line on characters: it never
// lexes or parses, so it formats text that does not compile as well, and rejects nothing.
// Strings and comments are copied unchanged; formatting formatted text changes nothing.
class Formatter {
public:
    static std::string format(const std::string& source, const FormatOptions& options);

    // Formats the file at path; with write, writes the result back as writeWholeFile does
    // (a file the user may not write stays as it is; owner, mode and links are kept). False
    // when the file cannot be read or written.
    static bool formatFile(const std::string& path, bool write, const FormatOptions& options);
};

} // namespace vesk::fmt
