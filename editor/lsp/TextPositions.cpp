/*
 * Finds the word or the dotted receiver around a cursor by byte scanning within a single line.
 * Both lookups first cut out the row with lineAt, then check the offset against its size, and
 * answer an empty string when either fails.
 */
#include "editor/lsp/TextPositions.h"

namespace vesk::lsp {

namespace {
bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }
} // namespace

bool lineAt(std::string_view text, int line, std::string_view& result) {
    if (line < 0)
        return false;
    size_t start = 0;
    for (int index = 0; index < line; ++index) {
        size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos)
            return false;
        start = newline + 1;
    }
    if (start >= text.size())
        return false;
    size_t end = text.find('\n', start);
    result = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    return true;
}

std::string getWordAtPosition(const std::string& text, int line, int character) {
    std::string_view row;
    if (!lineAt(text, line, row) || character < 0 || size_t(character) > row.size())
        return "";
    // The offset may equal the row size, a cursor after the last byte. In "foo.bar", offset 3
    // gives "foo" and offset 4 gives "bar".
    size_t start = size_t(character);
    while (start > 0 && isWordByte(row[start - 1]))
        --start;
    size_t end = size_t(character);
    while (end < row.size() && isWordByte(row[end]))
        ++end;
    return start < end ? std::string(row.substr(start, end - start)) : "";
}

std::string getIdentifierBeforeDot(const std::string& text, int line, int character) {
    std::string_view row;
    if (!lineAt(text, line, row) || character <= 0 || size_t(character) > row.size())
        return "";
    size_t i = size_t(character);
    while (i > 0 && isBlank(row[i - 1]))
        --i;
    if (i == 0 || row[i - 1] != '.')
        return "";
    --i; // at the dot
    while (i > 0 && isBlank(row[i - 1]))
        --i;
    // For "obj . " with offset 6, the scan passes the blank, the dot and the second blank, so end
    // is 3 and the result "obj".
    size_t end = i;
    while (i > 0 && isWordByte(row[i - 1]))
        --i;
    return std::string(row.substr(i, end - i));
}

} // namespace vesk::lsp
