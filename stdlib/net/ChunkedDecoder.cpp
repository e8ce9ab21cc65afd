/*
 * Turns a chunked body back into plain bytes with a state machine that lives across calls. A size
 * line leads to Data, then DataEnd, then the next size line; a zero size leads to Trailer, and a
 * blank line there to Done. Whatever decode leaves unread from pos on must be presented again at
 * the start of what the next call reads.
 */
#include "stdlib/net/ChunkedDecoder.h"

namespace vesk::stdlib {

bool ChunkedDecoder::readSizeLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t end = line.find(';');
    if (end != std::string_view::npos) line = line.substr(0, end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // Sixteen hexadecimal digits fill 64 bits exactly, so the sum below cannot overflow; leading
    // zeros count toward the sixteen.
    if (line.empty() || line.size() > 16) return false;
    uint64_t size = 0;
    for (char c : line) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        // For "1a" size goes from 1 to 1 * 16 + 10 = 26.
        size = size * 16 + uint64_t(digit);
    }
    remaining = size;
    return true;
}

ChunkedDecoder::Status ChunkedDecoder::decode(std::string_view input, size_t& pos, std::string& body) {
    while (pos < input.size()) {
        switch (state) {
        case State::Size:
        case State::Trailer: {
            size_t newline = input.find('\n', pos);
            if (newline == std::string_view::npos) {
                if (input.size() - pos > MAX_LINE) state = State::Invalid;
                return status();
            }
            std::string_view line = input.substr(pos, newline - pos);
            pos = newline + 1;
            if (state == State::Trailer) {
                trailerBytes += line.size() + 1;
                if (line.empty() || line == "\r") state = State::Done;
                else if (trailerBytes > MAX_TRAILER) state = State::Invalid;
                break;
            }
            // The cap is tested by subtraction, as announced never exceeds maxBody and a sum could
            // wrap. With maxBody 10 and announced 6, a chunk of 5 exceeds the 4 left and is
            // refused before its data is read.
            if (!readSizeLine(line)) state = State::Invalid;
            else if (remaining == 0) state = State::Trailer;
            else if (remaining > maxBody - announced) state = State::TooLarge;
            else {
                announced += remaining;
                state = State::Data;
            }
            break;
        }
        case State::Data: {
            size_t take = size_t(std::min<uint64_t>(remaining, input.size() - pos));
            body.append(input.substr(pos, take));
            pos += take;
            remaining -= take;
            if (remaining == 0) state = State::DataEnd;
            break;
        }
        case State::DataEnd: {
            if (input[pos] == '\r') {
                // A '\r' at the end of the input stays unread, so the next call sees it together
                // with the byte after it.
                if (pos + 1 >= input.size()) return status();
                ++pos;
            }
            if (input[pos] != '\n') state = State::Invalid;
            else {
                ++pos;
                state = State::Size;
            }
            break;
        }
        default: return status();
        }
        // Returning here leaves bytes that follow the last trailer line unread, with pos at the
        // first of them.
        if (state == State::Done || state == State::Invalid || state == State::TooLarge) return status();
    }
    return status();
}

} // namespace vesk::stdlib
