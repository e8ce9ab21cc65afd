#include "runtime/interpreter/StringMethods.h"

#include <algorithm>
#include <cstring>

namespace vesk {

size_t StringMethods::find(std::string_view text, std::string_view needle, size_t from) {
    if (from >= text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    // A one-byte needle (the usual separator) is a plain byte search: a loop over a short
    // text (a word), memchr over a longer one.
    if (needle.size() == 1) {
        if (text.size() - from <= SHORT_SCAN) {
            for (size_t i = from; i < text.size(); ++i)
                if (text[i] == needle[0]) return i;
            return std::string_view::npos;
        }
        const void* hit = std::memchr(text.data() + from, needle[0], text.size() - from);
        return hit ? size_t(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
    }
    return text.find(needle, from);
}

std::string_view StringMethods::substring(std::string_view text, int64_t start, int64_t count) {
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (uint64_t(start) >= text.size()) return {};
    return text.substr(size_t(start), size_t(count));
}

size_t StringMethods::findAll(std::string_view text, std::string_view needle, size_t first, size_t* found,
                              size_t limit) {
    size_t count = 0;
    for (size_t at = first; at != std::string_view::npos; at = find(text, needle, at + needle.size())) {
        if (count == limit) return limit + 1;
        found[count++] = at;
    }
    return count;
}

void StringMethods::replaceAtInto(char* out, std::string_view text, size_t fromSize, std::string_view to,
                                  const size_t* found, size_t hits) {
    size_t position = 0;
    for (size_t i = 0; i < hits; ++i) {
        std::memcpy(out, text.data() + position, found[i] - position);
        out += found[i] - position;
        if (!to.empty()) std::memcpy(out, to.data(), to.size());
        out += to.size();
        position = found[i] + fromSize;
    }
    if (position < text.size()) std::memcpy(out, text.data() + position, text.size() - position);
}

size_t StringMethods::replacedLength(std::string_view text, std::string_view from, std::string_view to) {
    size_t length = text.size();
    for (size_t found = find(text, from); found != std::string_view::npos; found = find(text, from, found + from.size()))
        length = length - from.size() + to.size();
    return length;
}

void StringMethods::replaceInto(char* out, std::string_view text, std::string_view from, std::string_view to) {
    size_t position = 0;
    for (size_t found = find(text, from); found != std::string_view::npos; found = find(text, from, position)) {
        std::memcpy(out, text.data() + position, found - position);
        out += found - position;
        if (!to.empty()) std::memcpy(out, to.data(), to.size());
        out += to.size();
        position = found + from.size();
    }
    if (position < text.size()) std::memcpy(out, text.data() + position, text.size() - position);
}

void StringMethods::swapBytesInto(char* out, std::string_view text, size_t first, char from, char to) {
    std::memcpy(out, text.data(), text.size());
    for (size_t i = first; i < text.size(); ++i)
        if (out[i] == from) out[i] = to;
}

size_t StringMethods::pieceCount(std::string_view text, std::string_view separator) {
    if (separator.empty()) return text.size();
    if (separator.size() == 1) return size_t(std::count(text.begin(), text.end(), separator[0])) + 1;
    size_t count = 1;
    for (size_t found = find(text, separator); found != std::string_view::npos;
         found = find(text, separator, found + separator.size()))
        ++count;
    return count;
}

std::string_view StringMethods::trim(std::string_view text) {
    const char* blanks = " \t\n\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void StringMethods::upperInto(char* out, std::string_view text) {
    for (char c : text) *out++ = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

void StringMethods::lowerInto(char* out, std::string_view text) {
    for (char c : text) *out++ = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace vesk
