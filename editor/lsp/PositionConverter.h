#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/lsp/PositionEncoding.h"

namespace vesk::lsp {

// Converts the character of a position between the byte offsets that the front end and the
// handlers work in and the client's encoding, line by line over one text (which must outlive
// the converter). Lines are split at '\n' as the lexer counts them.
//
// A byte offset inside a character counts that whole character; offsets past the end of the
// line, and lines past the end of the text, convert one to one, so ranges that run over the
// line end keep their width. In UTF-16 a character beyond U+FFFF counts two units, and a
// client offset between those two lands before the character.
class PositionConverter {
public:
    PositionConverter(std::string_view text, PositionEncoding encoding) : text(text), encoding(encoding) {}

    int64_t toClient(int64_t line, int64_t byteCharacter);
    int64_t toBytes(int64_t line, int64_t clientCharacter);

private:
    // The text of line `line` (without its '\n'); false when the text has no such line.
    bool lineText(int64_t line, std::string_view& result);

    std::string_view text;
    PositionEncoding encoding;
    std::vector<size_t> lineStarts; // built on the first conversion that needs it
};

} // namespace vesk::lsp
