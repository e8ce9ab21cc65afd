#include "stdlib/net/HttpResponseReader.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>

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

// "HTTP/" digit "." digit, a blank and a three-digit code from 100 to 599, then the end or a
// blank and any reason text.
bool isStatusLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto digit = [&](size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
    if (line.substr(0, 5) != "HTTP/" || !digit(5) || line.size() < 12 || line[6] != '.' || !digit(7) || line[8] != ' ')
        return false;
    if (!digit(9) || !digit(10) || !digit(11) || line[9] < '1' || line[9] > '5') return false;
    return line.size() == 12 || line[12] == ' ';
}

} // namespace

bool HttpResponseReader::statusLineMayBeHttp() {
    if (statusLineChecked) return true;
    static constexpr std::string_view VERSION = "HTTP/";
    // Searched from where the last search ended: a first line that trickles in is scanned once.
    size_t newline = received.find('\n', statusLineScanned);
    statusLineScanned = newline == std::string::npos ? received.size() : newline;
    if (newline == std::string::npos) {
        // Refused as soon as the first bytes differ, so a peer that speaks another protocol
        // and waits is not waited for.
        size_t shown = std::min(received.size(), VERSION.size());
        if (std::string_view(received).substr(0, shown) == VERSION.substr(0, shown)) return true;
    } else if (isStatusLine(std::string_view(received).substr(0, newline))) {
        return statusLineChecked = true;
    }
    notHttp = done = true;
    return false;
}

void HttpResponseReader::readHead(size_t headEnd) {
    bodyStart = headEnd + 4;
    std::string_view head(received.data(), headEnd);
    // 204 and 304 answers end with their head, like any answer to HEAD.
    std::string_view code = statusCodeText(head);
    if (code == "204" || code == "304") bodyless = true;
    if (httptext::anyBlankBeforeColon(head)) {
        malformed = "has a blank before the colon of a header field";
        done = true;
        return;
    }
    httptext::TransferCodings codings;
    bool unreadableLength = false;
    httptext::forEachHeadField(head, [&](const std::string& name, std::string_view value) {
        if (httptext::equalsIgnoreCase(name, "content-length")) {
            // Read as the server reads a request's: digits only. Two different lengths leave
            // it unclear where the body ends.
            switch (httptext::foldContentLength(value, contentLength, httptext::readStrictLength)) {
            case httptext::LengthField::Read: break;
            case httptext::LengthField::Unreadable: unreadableLength = true; break;
            case httptext::LengthField::Conflicting: conflictingLengths = true; break;
            }
        } else if (httptext::equalsIgnoreCase(name, "transfer-encoding")) {
            codings.fold(value);
        }
        return true;
    });
    using Coding = httptext::TransferCodings::Verdict;
    if (unreadableLength) malformed = "has a Content-Length that is not a number";
    else if (codings.namesOther()) malformed = "uses a transfer coding this client does not implement";
    else if (codings.verdict() == Coding::Unclear) malformed = "names the chunked coding twice";
    if (malformed) {
        done = true;
        return;
    }
    chunked = codings.verdict() == Coding::Chunked;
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
        if (!statusLineMayBeHttp()) return false;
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
            statusLineChecked = false;
            statusLineScanned = 0;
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
    if (notHttp) return Verdict::NotHttp;
    if (headTooLarge) return Verdict::HeadTooLarge;
    if (malformed) return Verdict::MalformedHead;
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
