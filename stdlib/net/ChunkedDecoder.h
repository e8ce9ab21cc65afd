#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// Decodes a body sent with "Transfer-Encoding: chunked", piece by piece as bytes arrive:
// hexadecimal size lines (extensions after ';' ignored), the data of each chunk, and the
// trailer lines after the last (zero) chunk, which are read and dropped.
class ChunkedDecoder {
public:
    enum class Status { NeedMore, Done, Invalid, TooLarge };

    explicit ChunkedDecoder(uint64_t maxBody = UINT64_MAX) : maxBody(maxBody) {}

    // Consumes what it can of input[pos...), appending chunk data to `body` and advancing
    // `pos`; bytes of an unfinished size or trailer line are left for the next call.
    Status decode(std::string_view input, size_t& pos, std::string& body);
    Status status() const { return state == State::Done ? Status::Done : state == State::Invalid ? Status::Invalid : state == State::TooLarge ? Status::TooLarge : Status::NeedMore; }

private:
    enum class State { Size, Data, DataEnd, Trailer, Done, Invalid, TooLarge };
    static constexpr size_t MAX_LINE = 4096;
    static constexpr size_t MAX_TRAILER = 16384;

    bool readSizeLine(std::string_view line);

    State state = State::Size;
    uint64_t remaining = 0;
    uint64_t maxBody;
    // The data bytes of every chunk so far, over all calls: the cap holds for the whole body,
    // whichever pieces it arrives in.
    uint64_t announced = 0;
    size_t trailerBytes = 0;
};

} // namespace vesk::stdlib
