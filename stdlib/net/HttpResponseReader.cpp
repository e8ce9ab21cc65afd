#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

namespace {

// The three characters after the version word of a status line.
std::string_view statusCodeText(std::string_view head) {
    size_t space = head.find(' ');
    return space == std::string_view::npos ? std::string_view() : head.substr(space + 1, 3);
}

// An interim answer (1xx other than 101, which hands the connection over).
bool isInterim(std::string_view head) {
    std::string_view code = statusCodeText(head);
    return code.size() == 3 && code[0] == '1' && code != "101";
}

} // namespace

void HttpResponseReader::readHead(size_t headEnd) {
    bodyStart = headEnd + 4;
    std::string_view head(received.data(), headEnd);
    // 204 and 304 answers end with their head, like any answer to HEAD.
    std::string_view code = statusCodeText(head);
    if (code == "204" || code == "304") bodyless = true;
    httptext::forEachHeadField(head, [&](const std::string& name, std::string_view value) {
        if (httptext::equalsIgnoreCase(name, "content-length")) {
            // A value without digits leaves the end to the server's close, as no length would;
            // two different lengths leave it unclear where the body ends.
            if (httptext::foldContentLength(value, contentLength, httptext::readUnsignedLoose) ==
                httptext::LengthField::Conflicting)
                conflictingLengths = true;
        } else if (httptext::equalsIgnoreCase(name, "transfer-encoding")) {
            std::string coding = httptext::toLower(httptext::trim(value));
            chunked = coding.size() >= 7 && coding.compare(coding.size() - 7, 7, "chunked") == 0;
        }
        return true;
    });
    // A chunked answer that also announces a length can be read two ways (a smuggling attempt
    // or a broken proxy): refused, as the server refuses such a request.
    if (conflictingLengths || (chunked && contentLength)) {
        conflictingLengths = true;
        done = true;
        return;
    }
    if (bodyless) {
        chunked = false;
        contentLength = 0;
    } else if (chunked) {
        chunkPos = *bodyStart;
    }
    // The body grows as its bytes arrive: an announced length is only a claim of the server.
}

bool HttpResponseReader::feed(std::string_view bytes) {
    if (done) return false;
    if (chunked) {
        // Decode straight from the new bytes; an unfinished size line waits in `received`.
        std::string pending = received.substr(chunkPos);
        received.resize(chunkPos);
        pending.append(bytes);
        size_t pos = 0;
        ChunkedDecoder::Status status = chunks.decode(pending, pos, received);
        chunkPos = received.size();
        received.append(pending, pos);
        if (status != ChunkedDecoder::Status::NeedMore) {
            received.resize(chunkPos);
            done = true;
        }
        return !done;
    }
    received.append(bytes);
    while (!bodyStart) {
        size_t from = scanned >= 3 ? scanned - 3 : 0;
        size_t end = received.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanned = received.size();
            if (received.size() > MAX_HEAD_BYTES) done = headTooLarge = true;
            return !done;
        }
        if (end > MAX_HEAD_BYTES) {
            done = headTooLarge = true;
            return false;
        }
        if (isInterim(std::string_view(received.data(), end))) {
            // "100 Continue" and the like come before the answer itself.
            received.erase(0, end + 4);
            scanned = 0;
            continue;
        }
        readHead(end);
        if (done) return false;
        if (chunked) {
            std::string rest = received.substr(*bodyStart);
            received.resize(*bodyStart);
            chunkPos = *bodyStart;
            return feed(rest);
        }
    }
    if (contentLength && received.size() - *bodyStart >= *contentLength) done = true;
    return !done;
}

HttpResponseReader::Verdict HttpResponseReader::verdict() const {
    if (headTooLarge) return Verdict::HeadTooLarge;
    if (!bodyStart) return received.empty() ? Verdict::NoAnswer : Verdict::HeadCutShort;
    if (conflictingLengths) return Verdict::ConflictingLengths;
    if (chunked) {
        switch (chunks.status()) {
        case ChunkedDecoder::Status::Done: return Verdict::Whole;
        case ChunkedDecoder::Status::NeedMore: return Verdict::ChunksCutShort;
        default: return Verdict::BadChunks;
        }
    }
    if (contentLength && received.size() - *bodyStart < *contentLength) return Verdict::BodyCutShort;
    return Verdict::Whole;
}

} // namespace vesk::stdlib
