#pragma once

#include "stdlib/net/ChunkedDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// What the server accepts of one request before it answers on its own.
struct HttpServerLimits {
    // The head is the request line and the field lines, up to the blank line that ends it
    // (the four bytes CR LF CR LF not counted), however its bytes arrive.
    size_t maxHeadBytes = 16 * 1024;             // beyond: 431
    uint64_t maxBodyBytes = 16 * 1024 * 1024;    // beyond: 413
    // No byte for this long ends the reading. Generous: a sender on a busy machine may get no
    // time slice for a second or more while its body is half sent.
    int idleTimeoutMs = 10000;
    int headDeadlineMs = 5000;                   // the head must arrive within it: 408
    // The peer must take some bytes of its answer within it. A reader that keeps reading may
    // still take none for a second or more: its kernel opens the window again only once a
    // sixteenth of a receive buffer of up to tens of MiB is free.
    int writeIdleTimeoutMs = 10000;
};

// Decides, as bytes arrive, when one request has fully arrived. The head is parsed once for
// its framing: Content-Length (one or more equal decimal values) or a chunked
// Transfer-Encoding, whose body is decoded; anything else that makes the body's end unclear
// (a blank before a field's colon, a folded field line) is a bad request. No socket here: the server's reader feeds it, and so does the fuzzer.
class HttpRequestFramer {
public:
    // UnknownCoding: a transfer coding other than chunked (501).
    enum class State { NeedMore, Complete, BadRequest, HeadTooLarge, BodyTooLarge, UnknownCoding };

    explicit HttpRequestFramer(const HttpServerLimits& limits) : limits(limits), chunks(limits.maxBodyBytes) {}

    State feed(std::string_view bytes);
    // The peer stopped sending (end of stream or idle time-out). A request without a complete
    // head is taken as it stands; a body shorter than announced is a bad request.
    State finish();
    State state() const { return current; }
    // True once, when the head asked for "100-continue" and the body has yet to come.
    bool takeContinueRequest();
    // True once the blank line that ends the head has arrived.
    bool headComplete() const { return bodyStart.has_value(); }
    // The bytes held for this request so far.
    size_t bufferedBytes() const { return received.size() + (decodedText ? decodedText->size() : 0); }
    // The request text for HttpRequest::parse (a chunked body decoded in place).
    const std::string& text() const { return decodedText ? *decodedText : received; }

private:
    State readHead(size_t headEnd);
    State afterBodyBytes();

    const HttpServerLimits& limits;
    std::string received;
    size_t scanned = 0;
    std::optional<size_t> bodyStart;
    std::optional<uint64_t> contentLength;
    bool chunked = false;
    size_t chunkPos = 0;
    ChunkedDecoder chunks;
    std::optional<std::string> decodedText;
    bool continueWanted = false;
    State current = State::NeedMore;
};

} // namespace vesk::stdlib
