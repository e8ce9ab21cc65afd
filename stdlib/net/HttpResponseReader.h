#pragma once

#include "stdlib/net/ChunkedDecoder.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// Decides, as bytes arrive, when one response has fully arrived: at its Content-Length, at the
// end of a chunked body (decoded in place), or when the server closes.
class HttpResponseReader {
public:
    // False once the response is complete.
    bool feed(std::string_view bytes);
    // The response text for HttpResponse::parse.
    std::string& text() { return received; }
    std::string takeText() { return std::move(received); }
    bool complete() const { return done; }

private:
    static constexpr uint64_t MAX_RESERVE = uint64_t(1) << 30;

    void readHead(size_t headEnd);

    std::string received;
    size_t scanned = 0;
    std::optional<size_t> bodyStart;
    std::optional<uint64_t> contentLength;
    bool chunked = false;
    size_t chunkPos = 0;
    ChunkedDecoder chunks;
    bool done = false;
};

} // namespace vesk::stdlib
