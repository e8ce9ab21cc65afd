/*
 * Splits an input stream into message bodies by their announced length. For each message, next
 * reads header lines until an empty one, remembers the parsed length, and then has readBody
 * collect that many bytes. Both helpers work on the stream's buffer directly and set the
 * end-of-file bit themselves. Once next has failed, the stopped flag makes every later call fail
 * too, since the start of another message could no longer be found.
 */
#include "editor/protocol/FrameReader.h"

#include <algorithm>
#include <limits>

namespace vesk::editor {

namespace {
constexpr std::string_view LENGTH_HEADER = "Content-Length: ";
// Bytes asked of the stream at a time while a body arrives.
constexpr size_t BODY_CHUNK = 64 * 1024;
} // namespace

std::optional<uint64_t> FrameReader::parseLength(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\v' || value[i] == '\f' ||
                                value[i] == '\r' || value[i] == '\n'))
        ++i;
    if (i < value.size() && value[i] == '+')
        ++i;
    uint64_t result = 0;
    size_t digits = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, ++digits) {
        uint64_t digit = uint64_t(value[i] - '0');
        // Tests before multiplying, so the sum cannot wrap: after 1844674407370955161 a digit 5
        // still fits and gives the 64-bit maximum, while a 6 is refused.
        if (result > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return std::nullopt;
        result = result * 10 + digit;
    }
    if (digits == 0)
        return std::nullopt;
    return result;
}

FrameReader::LineEnd FrameReader::readLine(std::string& out) {
    out.clear();
    std::streambuf* buffer = in.rdbuf();
    while (true) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return LineEnd::EndOfInput;
        }
        if (c == '\n')
            return LineEnd::Newline;
        // Bytes over the limit are still consumed up to the newline, so the next call starts at a
        // real line start.
        if (out.size() < MAX_HEADER_LINE_BYTES)
            out.push_back(char(c));
    }
}

bool FrameReader::readBody(uint64_t length, std::string& body) {
    body.clear();
    std::streambuf* buffer = in.rdbuf();
    while (body.size() < length) {
        size_t want = size_t(std::min<uint64_t>(length - body.size(), BODY_CHUNK));
        size_t have = body.size();
        body.resize(have + want);
        std::streamsize got = buffer->sgetn(body.data() + have, std::streamsize(want));
        // Shrinks the body to what arrived, so its size is the progress count. A length of 150000
        // is asked for as 65536, 65536 and 18928 bytes when each request is filled.
        body.resize(have + size_t(std::max<std::streamsize>(got, 0)));
        if (got <= 0) {
            in.setstate(std::ios::eofbit);
            return false;
        }
    }
    return true;
}

bool FrameReader::next(std::string& body) {
    if (stopped || !in.good() || !in.rdbuf()) {
        stopped = true;
        return false;
    }
    // No header yet, or a header whose value is unusable: both leave no length.
    std::optional<uint64_t> length;
    bool endedEarly = false;
    while (true) {
        LineEnd end = readLine(line);
        if (end == LineEnd::EndOfInput) {
            endedEarly = true;
            if (line.empty())
                break;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        // A repeated length header replaces the earlier one, even when its own value is unusable
        // and leaves no length. Other headers are ignored.
        if (line.size() > 15 && std::string_view(line).substr(0, LENGTH_HEADER.size()) == LENGTH_HEADER)
            length = parseLength(std::string_view(line).substr(LENGTH_HEADER.size()));
        if (endedEarly)
            break;
    }
    if (endedEarly || !length || *length == 0 || *length > MAX_BODY_BYTES || !readBody(*length, body)) {
        stopped = true;
        return false;
    }
    return true;
}

} // namespace vesk::editor
