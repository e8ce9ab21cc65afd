#pragma once

#include "stdlib/net/ChunkedDecoder.h"

#include <optional>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// Decides, as bytes arrive, when one response has fully arrived: at its Content-Length, at the
// end of a chunked body (decoded in place), or when the server closes. Once the reading has
// ended, it tells whether the answer came whole.
class HttpResponseReader {
public:
    // What became of the answer when the reading ended.
    enum class Verdict {
        Whole,
        NoAnswer,
        HeadCutShort,
        BodyCutShort,
        ChunksCutShort,
        BadChunks,
        HeadTooLarge,
        // Chunked and a Content-Length, or two different Content-Length values.
        ConflictingLengths,
        // The first line is no HTTP/1.x status line with a code from 100 to 599.
        NotHttp,
        // A head the server would refuse in a request; fault() says why.
        MalformedHead
    };

    static constexpr size_t MAX_HEAD_BYTES = size_t(1) << 20;

    // `bodyless`: the request was HEAD, so whatever the head announces, no body follows.
    explicit HttpResponseReader(bool bodyless = false) : bodyless(bodyless) {}

    // False once the response is complete (or can no longer be read).
    bool feed(std::string_view bytes);
    // The response text for HttpResponse::parse.
    std::string& text() { return received; }
    std::string takeText() { return std::move(received); }
    bool complete() const { return done; }
    // Judged when no more bytes come: the server closed, the connection failed or timed out.
    Verdict verdict() const;
    // The body bytes announced by Content-Length and those that arrived (when there was one).
    std::optional<uint64_t> announcedLength() const { return contentLength; }
    uint64_t bodyBytes() const { return bodyStart ? received.size() - *bodyStart : 0; }
    // What makes a MalformedHead verdict, as the end of a sentence about the answer.
    const char* fault() const { return malformed; }

private:
    void readHead(size_t headEnd);
    // Judges the status line of the head now arriving as soon as it can: false (and the
    // reading done) when it cannot be HTTP.
    bool statusLineMayBeHttp();

    bool bodyless;
    std::string received;
    size_t scanned = 0;
    std::optional<size_t> bodyStart;
    std::optional<uint64_t> contentLength;
    bool chunked = false;
    size_t chunkPos = 0;
    ChunkedDecoder chunks;
    bool done = false;
    bool headTooLarge = false;
    bool conflictingLengths = false;
    bool statusLineChecked = false;
    size_t statusLineScanned = 0;
    bool notHttp = false;
    const char* malformed = nullptr;
};

} // namespace vesk::stdlib
