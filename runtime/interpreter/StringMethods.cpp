#include "runtime/interpreter/StringMethods.h"

#include <algorithm>

namespace vesk {

std::string_view StringMethods::substring(const std::string& text, int64_t start, int64_t count) {
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (uint64_t(start) >= text.size()) return {};
    return std::string_view(text).substr(size_t(start), size_t(count));
}

size_t StringMethods::replacedLength(const std::string& text, const std::string& from, const std::string& to) {
    size_t length = text.size();
    for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, found + from.size()))
        length = length - from.size() + to.size();
    return length;
}

void StringMethods::replaceInto(char* out, const std::string& text, const std::string& from, const std::string& to) {
    size_t position = 0;
    for (size_t found = text.find(from); found != std::string::npos; found = text.find(from, position)) {
        out = std::copy(text.begin() + std::ptrdiff_t(position), text.begin() + std::ptrdiff_t(found), out);
        out = std::copy(to.begin(), to.end(), out);
        position = found + from.size();
    }
    std::copy(text.begin() + std::ptrdiff_t(position), text.end(), out);
}

std::vector<std::string_view> StringMethods::split(const std::string& text, const std::string& separator) {
    std::vector<std::string_view> pieces;
    std::string_view whole(text);
    if (separator.empty()) {
        pieces.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) pieces.push_back(whole.substr(i, 1));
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
            pieces.push_back(whole.substr(position));
            break;
        }
        pieces.push_back(whole.substr(position, found - position));
        position = found + separator.size();
    }
    return pieces;
}

std::string_view StringMethods::trim(const std::string& text) {
    const char* blanks = " \t\n\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return std::string_view(text).substr(first, last - first + 1);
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
