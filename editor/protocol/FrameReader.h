#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::editor {

// Reads the framed messages of the editor servers: a header block of lines, ended by an
// empty line, whose "Content-Length: " header gives the size in bytes of the JSON body that
// follows. The reader stops for good at end of input, at a block without a usable length, or
// at a body that ends early.
//
// Lengths come from the peer and are never trusted: the value is parsed with overflow checks
// (no digits, a sign other than '+', or more than 64 bits is no usable length), a body larger
// than MAX_BODY_BYTES stops the framing, and the body buffer grows as bytes arrive instead of
// being allocated at the announced size up front.
class FrameReader {
public:
    // Above what editors send of one document; with the parse of a body bounded in values
    // (MessageParsing.h), a message of this size costs a few times its size at most.
    static constexpr uint64_t MAX_BODY_BYTES = uint64_t(64) << 20;
    // Only this much of one header line is kept; the rest is read and dropped.
    static constexpr size_t MAX_HEADER_LINE_BYTES = 4096;

    explicit FrameReader(std::istream& in) : in(in) {}

    // The next body, written into `body` (whose capacity is reused); false once framing stops.
    bool next(std::string& body);

    // The announced length of one "Content-Length: " value: leading blanks, an optional '+',
    // decimal digits up to the first other character. Nothing when there is no digit, the
    // value is negative, or it does not fit in 64 bits.
    static std::optional<uint64_t> parseLength(std::string_view value);

private:
    enum class LineEnd { Newline, EndOfInput };
    LineEnd readLine(std::string& line);
    bool readBody(uint64_t length, std::string& body);

    std::istream& in;
    std::string line;
    bool stopped = false;
};

} // namespace vesk::editor
