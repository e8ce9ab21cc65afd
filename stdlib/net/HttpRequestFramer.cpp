#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

HttpRequestFramer::State HttpRequestFramer::feed(std::string_view bytes) {
    if (current != State::NeedMore) return current;
    received.append(bytes);
    if (!bodyStart) {
        size_t from = scanned >= 3 ? scanned - 3 : 0;
        size_t end = received.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanned = received.size();
            if (received.size() > limits.maxHeadBytes) current = State::HeadTooLarge;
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
    if (httptext::anyBlankBeforeColon(head)) return State::BadRequest;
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
