#pragma once

#include "cli/format/LineScanner.h"

#include <string>
#include <string_view>

namespace vesk::fmt {

// Appends one trimmed line to out with its blanks normalised: blanks around operators,
// after commas and colons and before opening braces. Bytes of strings and comments
// (classes[i] != Code) are copied unchanged. Only blanks are added, except those directly
// before a colon, which are removed.
void formatLineSpacing(std::string_view line, const CharClass* classes, std::string& out);

// The brace scan of one trimmed line: its brace balance and the last character that is
// neither blank, tab, string nor comment ('\0' when there is none).
struct BraceScan {
    int64_t balance = 0;
    char lastSignificant = '\0';
};
BraceScan scanBraces(std::string_view line, const CharClass* classes);

} // namespace vesk::fmt
