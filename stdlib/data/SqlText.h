#pragma once

#include "stdlib/data/DBValue.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk::stdlib {

// Text helpers of the in-memory SQL engine. Quotes are ' and ", each closing only itself, with
// a doubled quote standing for one; positions found in an upper-cased copy are valid in the
// original, since upper-casing keeps every byte in place.
struct SqlText {
    // Strips spaces, tabs, CR, LF and ';' from both ends.
    static std::string trim(const std::string& text);
    // ASCII letters upper-cased, every other byte kept.
    static std::string upper(const std::string& text);
    // Splits at `separator` where it stands outside quotes and parentheses; pieces untrimmed.
    static std::vector<std::string> splitTopLevel(const std::string& text, char separator);
    // Position of `keyword` (upper case) as a whole word outside quotes in `upperText`, from
    // `from`; npos when absent.
    static size_t findKeyword(const std::string& upperText, const std::string& keyword, size_t from = 0);
    // Position just past the quote or parenthesis group opening at `position`; npos when it
    // does not close.
    static size_t skipGroup(const std::string& text, size_t position);
    // A literal as SQLite reads it: NULL, a quoted text, or a decimal or hexadecimal number
    // with an optional sign; nullopt for anything else (a word, an expression).
    static std::optional<DBValue> parseLiteral(const std::string& piece);
    // The literals of one tuple's inside; nullopt when a piece is not a literal.
    static std::optional<std::vector<DBValue>> parseValues(const std::string& text);
    // A bare name: letters, digits, "_", "$" and bytes beyond ASCII, not starting with a
    // digit or "$".
    static bool isIdentifier(const std::string& text);
    // The name a bare or quoted ("x", `x`, [x]) identifier stands for; nullopt for other text.
    static std::optional<std::string> identifier(const std::string& text);
    // ASCII letters lower-cased: names compare without case.
    static std::string folded(const std::string& name);
    // The words of a definition: quoted and parenthesised groups whole, "," and ")" alone,
    // and runs of other bytes up to a blank or one of those.
    static std::vector<std::string> tokens(const std::string& text);
    // `text` with each placeholder outside quotes ("?", "?NNN", ":name", "@name", "$name",
    // numbered as SQLite numbers them) replaced by its value written as a literal (texts
    // quoted with inner quotes doubled, reals by their bits). Null when the
    // values do not fit the placeholders or a value has no literal form; `error` says why. The
    // text must hold no NUL byte.
    static std::optional<std::string> bindPlaceholders(const std::string& text, const std::vector<DBValue>& values,
                                                       std::string& error);
    // A value as a literal that parseLiteral reads back as the same value (a real in a form of
    // the engine's own, behind a NUL byte); null for a real that is not finite.
    static std::optional<std::string> literal(const DBValue& value);
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
};

} // namespace vesk::stdlib
