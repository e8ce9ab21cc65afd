#include "editor/lsp/PositionConverter.h"

#include <algorithm>

#include "frontend/Utf8.h"

namespace vesk::lsp {

namespace {

struct Walked {
    int64_t bytes = 0;
    int64_t units = 0;
};

// Walks `row` one character at a time while `keepGoing(walked so far, units of the next
// character)` holds. A byte that starts no character counts one byte and one unit, as the one
// replacement character an editor shows for it; a character beyond U+FFFF counts two units.
template <typename KeepGoing>
Walked walk(std::string_view row, KeepGoing keepGoing) {
    Walked walked;
    while (size_t(walked.bytes) < row.size()) {
        size_t bytes = utf8CharLength(row, size_t(walked.bytes));
        if (bytes == 0)
            bytes = 1;
        int64_t units = bytes == 4 ? 2 : 1;
        if (!keepGoing(walked, units))
            break;
        walked.bytes += int64_t(bytes);
        walked.units += units;
    }
    return walked;
}

} // namespace

bool PositionConverter::lineText(int64_t line, std::string_view& result) {
    if (lineStarts.empty()) {
        lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                lineStarts.push_back(i + 1);
    }
    if (line < 0 || uint64_t(line) >= lineStarts.size())
        return false;
    size_t start = lineStarts[size_t(line)];
    size_t end = size_t(line) + 1 < lineStarts.size() ? lineStarts[size_t(line) + 1] - 1 : text.size();
    result = text.substr(start, end - start);
    return true;
}

int64_t PositionConverter::toClient(int64_t line, int64_t byteCharacter) {
    std::string_view row;
    if (encoding == PositionEncoding::Utf8 || byteCharacter <= 0 || !lineText(line, row))
        return byteCharacter;
    Walked walked = walk(row, [&](const Walked& at, int64_t) { return at.bytes < byteCharacter; });
    return walked.units + std::max<int64_t>(0, byteCharacter - walked.bytes);
}

int64_t PositionConverter::toBytes(int64_t line, int64_t clientCharacter) {
    std::string_view row;
    if (encoding == PositionEncoding::Utf8 || clientCharacter <= 0 || !lineText(line, row))
        return clientCharacter;
    Walked walked = walk(row, [&](const Walked& at, int64_t units) { return at.units + units <= clientCharacter; });
    if (size_t(walked.bytes) < row.size())
        return walked.bytes;
    return walked.bytes + (clientCharacter - walked.units);
}

} // namespace vesk::lsp
