#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/HttpText.h"

namespace vesk::stdlib {

void HttpResponseReader::readHead(size_t headEnd) {
    bodyStart = headEnd + 4;
    std::string_view head(received.data(), headEnd);
    httptext::forEachHeadField(head, [&](const std::string& name, std::string_view value) {
        if (httptext::equalsIgnoreCase(name, "content-length")) {
            contentLength = httptext::readUnsignedLoose(httptext::trim(value));
        } else if (httptext::equalsIgnoreCase(name, "transfer-encoding")) {
            std::string coding = httptext::toLower(httptext::trim(value));
            chunked = coding.size() >= 7 && coding.compare(coding.size() - 7, 7, "chunked") == 0;
        }
        return true;
    });
    if (chunked) {
        chunkPos = *bodyStart;
        contentLength.reset();
    } else if (contentLength && *contentLength <= MAX_RESERVE) {
        // One allocation for the whole body instead of repeated growth.
        received.reserve(*bodyStart + size_t(*contentLength));
    }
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
    if (!bodyStart) {
        size_t from = scanned >= 3 ? scanned - 3 : 0;
        size_t end = received.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanned = received.size();
            return true;
        }
        readHead(end);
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

} // namespace vesk::stdlib
