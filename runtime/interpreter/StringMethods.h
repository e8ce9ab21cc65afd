#pragma once

#include <cstdint>
#include <string_view>

namespace vesk {

// The text operations behind the string methods; strings are byte strings. Results that are
// part of the text come back as views of it, so the caller makes each result string once.
struct StringMethods {
    // Texts this short are searched byte by byte rather than through memchr.
    static constexpr size_t SHORT_SCAN = 32;
    // Where `needle` (not empty) first occurs in `text` at or after `from`, or npos.
    static size_t find(std::string_view text, std::string_view needle, size_t from = 0);
    // At most `count` bytes from `start`; negative start or count count as 0.
    static std::string_view substring(std::string_view text, int64_t start, int64_t count);
    // Stores where `needle` (not empty) occurs in `text` from its occurrence at `first` on,
    // without overlaps, into `found`; returns how many, or limit + 1 once there are more.
    static size_t findAll(std::string_view text, std::string_view needle, size_t first, size_t* found, size_t limit);
    // The same for one byte, from `from` on (whether or not a hit stands there).
    static size_t findByteAll(std::string_view text, char byte, size_t from, size_t* found, size_t limit);
    // Writes `text` with the `hits` occurrences at `found` (each `fromSize` bytes) replaced by
    // `to` to `out`.
    static void replaceAtInto(char* out, std::string_view text, size_t fromSize, std::string_view to,
                              const size_t* found, size_t hits);
    // Writes `text` to `out` with every byte `from` at or after `first` turned into `to`.
    static void swapBytesInto(char* out, std::string_view text, size_t first, char from, char to);
    // The length of `text` with every occurrence of `from` (not empty) replaced by `to`.
    static size_t replacedLength(std::string_view text, std::string_view from, std::string_view to);
    // Writes that text to `out` (replacedLength bytes); inserted text is not searched again.
    static void replaceInto(char* out, std::string_view text, std::string_view from, std::string_view to);
    // Calls `piece(view)` for each piece between separators, empty ones included; an empty
    // separator splits into bytes.
    template <typename Piece> static void split(std::string_view text, std::string_view separator, Piece&& piece);
    // The number of pieces split gives.
    static size_t pieceCount(std::string_view text, std::string_view separator);
    // Without leading and trailing blanks, tabs, line feeds and carriage returns.
    static std::string_view trim(std::string_view text);
    // Writes `text` with ASCII letters raised (or lowered) to `out` (text.size() bytes).
    static void upperInto(char* out, std::string_view text);
    static void lowerInto(char* out, std::string_view text);
    static bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
    static bool endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
};

template <typename Piece> void StringMethods::split(std::string_view text, std::string_view separator, Piece&& piece) {
    if (separator.empty()) {
        for (size_t i = 0; i < text.size(); ++i) piece(text.substr(i, 1));
        return;
    }
    size_t position = 0;
    while (true) {
        if (position >= text.size()) {
            piece(std::string_view());
            return;
        }
        size_t found = find(text, separator, position);
        if (found == std::string_view::npos) {
            piece(text.substr(position));
            return;
        }
        piece(text.substr(position, found - position));
        position = found + separator.size();
    }
}

} // namespace vesk
