#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>

namespace vesk::stdlib {

namespace {

// How many of the last bytes of `text` may begin the blank line that ends a head (0 to 3):
// those bytes are not yet known to be part of the head.
size_t partialHeadEnd(std::string_view text) {
    static constexpr std::string_view END = "\r\n\r\n";
    for (size_t length = std::min<size_t>(3, text.size()); length > 0; --length)
        if (text.substr(text.size() - length) == END.substr(0, length)) return length;
    return 0;
}

} // namespace

HttpRequestFramer::State HttpRequestFramer::feed(std::string_view bytes) {
    if (current != State::NeedMore) return current;
    received.append(bytes);
    if (!bodyStart) {
        size_t from = scanned >= 3 ? scanned - 3 : 0;
        size_t end = received.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanned = received.size();
            // Refused as soon as the head cannot fit whatever comes next, so the verdict does
            // not depend on how the bytes arrive.
            if (received.size() - partialHeadEnd(received) > limits.maxHeadBytes) current = State::HeadTooLarge;
            return current;
        }
        if (end > limits.maxHeadBytes) return current = State::HeadTooLarge;
        current = readHead(end);
        if (current != State::NeedMore) return current;
    }
    return current = afterBodyBytes();
}

HttpRequestFramer::State HttpRequestFramer::readHead(size_t headEnd) {
    bodyStart = headEnd + 4;
    std::string_view head(received.data(), headEnd);
    if (httptext::anyFieldLine(head, httptext::unclearFieldLine)) return State::BadRequest;
    bool expectContinue = false;
    bool invalidLength = false;
    httptext::TransferCodings codings;
    httptext::forEachHeadField(head, [&](const std::string& name, std::string_view value) {
        if (httptext::equalsIgnoreCase(name, "content-length")) {
            // "5" or a list of equal values ("5, 5"); anything else is unclear framing.
            if (httptext::foldContentLength(value, contentLength, httptext::readStrictLength) !=
                httptext::LengthField::Read)
                return !(invalidLength = true);
        } else if (httptext::equalsIgnoreCase(name, "transfer-encoding")) {
            codings.fold(value);
        } else if (httptext::equalsIgnoreCase(name, "expect")) {
            expectContinue = httptext::equalsIgnoreCase(httptext::trim(value), "100-continue");
        }
        return true;
    });
    using Coding = httptext::TransferCodings::Verdict;
    chunked = codings.verdict() != Coding::None;
    if (invalidLength || codings.verdict() == Coding::Unclear || (chunked && contentLength)) return State::BadRequest;
    if (codings.verdict() == Coding::Unimplemented) return State::UnknownCoding;
    if (contentLength && *contentLength > limits.maxBodyBytes) return State::BodyTooLarge;
    bool bodyExpected = chunked || (contentLength && *contentLength > 0);
    continueWanted = expectContinue && bodyExpected && received.size() == *bodyStart;
    return State::NeedMore;
}

HttpRequestFramer::State HttpRequestFramer::afterBodyBytes() {
    if (chunked) {
        if (!decodedText) {
            decodedText = received.substr(0, *bodyStart);
            chunkPos = *bodyStart;
        }
        std::string body;
        switch (chunks.decode(received, chunkPos, body)) {
        case ChunkedDecoder::Status::NeedMore: break;
        case ChunkedDecoder::Status::Done: decodedText->append(body); return State::Complete;
        case ChunkedDecoder::Status::Invalid: return State::BadRequest;
        case ChunkedDecoder::Status::TooLarge: return State::BodyTooLarge;
        }
        decodedText->append(body);
        if (decodedText->size() - *bodyStart > limits.maxBodyBytes) return State::BodyTooLarge;
        // Consumed bytes are not needed again.
        received.erase(*bodyStart, chunkPos - *bodyStart);
        chunkPos = *bodyStart;
        return State::NeedMore;
    }
    if (!contentLength) return State::Complete;
    if (received.size() - *bodyStart >= *contentLength) return State::Complete;
    return State::NeedMore;
}

HttpRequestFramer::State HttpRequestFramer::finish() {
    if (current != State::NeedMore) return current;
    // No complete head: the request is what arrived (its parse may still fail: 400).
    if (!bodyStart) return current = State::Complete;
    return current = State::BadRequest;
}

bool HttpRequestFramer::takeContinueRequest() {
    bool wanted = continueWanted && current == State::NeedMore;
    continueWanted = false;
    return wanted;
}

} // namespace vesk::stdlib
