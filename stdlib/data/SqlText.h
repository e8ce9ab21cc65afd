#pragma once

#include "stdlib/data/DBValue.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk::stdlib {

// Text helpers of the in-memory SQL engine.
struct SqlText {
    // Strips spaces, tabs, CR, LF and ';' from both ends.
    static std::string trim(const std::string& text);
    // ASCII letters upper-cased, every other byte kept.
    static std::string upper(const std::string& text);
    // ASCII letters lower-cased: names compare without case.
    static std::string folded(const std::string& name);
    // A name that stands for the row id where no column has that name: rowid, oid, _rowid_.
    static bool isRowIdName(const std::string& name);
    // The literals of a comma-separated list as SQLite reads them (a number with an optional
    // sign, a quoted text, a blob, NULL, TRUE, FALSE); nullopt when a piece is anything else
    // (a word, an expression, nothing) or the text cannot be read.
    static std::optional<std::vector<DBValue>> parseValues(const std::string& text);
};

} // namespace vesk::stdlib
