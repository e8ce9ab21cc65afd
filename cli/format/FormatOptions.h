#pragma once

#include <cstdint>

namespace vesk::fmt {

// How the formatter lays out text. The fmt command and the language server both use the
// defaults; nothing lets a user change them.
struct FormatOptions {
    int32_t indentSize = 4;            // characters per level; also the width of a leading tab
    bool useTabs = false;              // indent with level * indentSize tabs instead of blanks
    bool ensureFinalNewline = true;    // the result ends in a line feed
    bool trimTrailingBlankLines = true; // blank lines at the end of the result are dropped
};

} // namespace vesk::fmt
