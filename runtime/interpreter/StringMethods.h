#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// The text operations behind the string methods; strings are byte strings.
struct StringMethods {
    // At most `count` bytes from `start`; negative start or count count as 0.
    static std::string substring(const std::string& text, int64_t start, int64_t count);
    // Every occurrence of `from` replaced, left to right; inserted text is not searched again.
    static std::string replace(const std::string& text, const std::string& from, const std::string& to);
    // Pieces between separators, empty ones included; an empty separator splits into bytes.
    static std::vector<std::string> split(const std::string& text, const std::string& separator);
    // Without leading and trailing blanks, tabs, line feeds and carriage returns.
    static std::string trim(const std::string& text);
    static std::string toUpper(std::string text);
    static std::string toLower(std::string text);
    static bool startsWith(const std::string& text, const std::string& prefix);
    static bool endsWith(const std::string& text, const std::string& suffix);
};

} // namespace vesk
