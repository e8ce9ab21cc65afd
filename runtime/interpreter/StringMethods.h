#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The text operations behind the string methods; strings are byte strings. Results that are
// part of the text come back as views of it, so the caller makes each result string once.
struct StringMethods {
    // At most `count` bytes from `start`; negative start or count count as 0.
    static std::string_view substring(const std::string& text, int64_t start, int64_t count);
    // The length of `text` with every occurrence of `from` (not empty) replaced by `to`.
    static size_t replacedLength(const std::string& text, const std::string& from, const std::string& to);
    // Writes that text to `out` (replacedLength bytes); inserted text is not searched again.
    static void replaceInto(char* out, const std::string& text, const std::string& from, const std::string& to);
    // Pieces between separators, empty ones included; an empty separator splits into bytes.
    static std::vector<std::string_view> split(const std::string& text, const std::string& separator);
    // Without leading and trailing blanks, tabs, line feeds and carriage returns.
    static std::string_view trim(const std::string& text);
    static std::string toUpper(std::string text);
    static std::string toLower(std::string text);
    static bool startsWith(const std::string& text, const std::string& prefix);
    static bool endsWith(const std::string& text, const std::string& suffix);
};

} // namespace vesk
