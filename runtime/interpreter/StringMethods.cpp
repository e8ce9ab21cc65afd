#include "runtime/interpreter/StringMethods.h"

namespace vesk {

std::string StringMethods::substring(const std::string& text, int64_t start, int64_t count) {
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (uint64_t(start) >= text.size()) return std::string();
    return text.substr(size_t(start), size_t(count));
}

std::string StringMethods::replace(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string result;
    size_t position = 0;
    while (true) {
        size_t found = text.find(from, position);
        if (found == std::string::npos) break;
        result.append(text, position, found - position);
        result += to;
        position = found + from.size();
    }
    result.append(text, position, std::string::npos);
    return result;
}

std::vector<std::string> StringMethods::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        for (char c : text) pieces.emplace_back(1, c);
        return pieces;
    }
    size_t position = 0;
    while (true) {
        if (position >= text.size()) {
            pieces.emplace_back();
            break;
        }
        size_t found = text.find(separator, position);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(position));
            break;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    return pieces;
}

std::string StringMethods::trim(const std::string& text) {
    const char* blanks = " \t\n\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string StringMethods::toUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string StringMethods::toLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool StringMethods::startsWith(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StringMethods::endsWith(const std::string& text, const std::string& suffix) {
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace vesk
