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

    // Formats the file at path; with write, replaces it with the result through a temporary
    // file in the same folder. False when the file cannot be read or replaced, which
    // leaves it as it was.
    static bool formatFile(const std::string& path, bool write, const FormatOptions& options);
};

} // namespace vesk::fmt
