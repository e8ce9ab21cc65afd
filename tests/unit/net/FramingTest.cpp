/*
 * Checks that HTTP messages are cut out of a byte stream with the same outcome however the bytes
 * are split. The request tests feed a framer until it answers something other than NeedMore, and
 * the response tests feed a reader and then ask for its verdict. The chunked decoder is also
 * tested alone, with the caller carrying over the bytes it did not consume. Limits are set very
 * low where caps are tested, so short texts can land exactly on a boundary and one byte past it.
 */
#include "stdlib/net/ChunkedDecoder.h"
#include "stdlib/net/HttpRequestFramer.h"
#include "stdlib/net/HttpResponseReader.h"

#include <gtest/gtest.h>

using namespace vesk::stdlib;
using State = HttpRequestFramer::State;

namespace {
// Feeds the text one byte at a time: framing must not depend on how bytes arrive.
State frameBytewise(const std::string& text, const HttpServerLimits& limits, std::string* out = nullptr) {
    HttpRequestFramer framer(limits);
    // Empty text never enters the loop, so this starting value is what sends it on to finish.
    State state = State::NeedMore;
    for (char c : text) {
        state = framer.feed(std::string_view(&c, 1));
        // The first outcome is final, and bytes after it are not fed.
        if (state != State::NeedMore) break;
    }
    // Input has ended while the framer still wants more, and finish turns that into an outcome. A
    // body of "ab" under Content-Length: 3 becomes BadRequest, while no input at all becomes
    // Complete.
    if (state == State::NeedMore) state = framer.finish();
    if (out) *out = framer.text();
    return state;
}
} // namespace

// Lengths that disagree, such as 1 and 2, are refused, while "2, 2" counts as one length of 2. A
// transfer coding list must end in a single chunked. With gzip before it the framing is clear but
// the coding is not supported, which gives UnknownCoding; gzip alone or after chunked gives
// BadRequest. Empty list items and letter case do not matter, but a field with no coding at all is
// refused.
TEST(HttpRequestFramer, Outcomes) {
    HttpServerLimits limits;
    limits.maxHeadBytes = 200;
    // Content-Length: 11 is over this cap and refused from the head alone, before any body byte.
    // Two chunks of 6 pass it only together, at 12.
    limits.maxBodyBytes = 10;
    struct Case {
        std::string text;
        State expected;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", State::Complete},
        {"POST / HTTP/1.1\r\ncOnTeNt-LeNgTh: 3\r\n\r\nabc", State::Complete},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nab", State::BadRequest},     // short body at end
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", State::BadRequest},
        {"POST / HTTP/1.1\r\nContent-Length: 2, 2\r\n\r\nab", State::Complete},
        {"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", State::BodyTooLarge},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked, chunked\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding:\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", State::UnknownCoding},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n", State::UnknownCoding},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: , Chunked ,\r\n\r\n0\r\n\r\n", State::Complete},
        {"POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n0\r\n\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc", State::BadRequest},
        {"POST / HTTP/1.1\r\nContent-Length\t: 3\r\n\r\nabc", State::BadRequest},
        {"GET / HTTP/1.1\r\nX-A : 1\r\n\r\n", State::BadRequest},
        {"GET / HTTP/1.1\r\nX-A: a : b\r\n\r\n", State::Complete},
        // Folded field lines: some readers unfold them, others read a field of their own.
        {"POST / HTTP/1.1\r\nX: a\r\n Content-Length: 5\r\n\r\nhello", State::BadRequest},
        {"POST / HTTP/1.1\r\nX: a\r\n\tContent-Length: 5\r\n\r\nhello", State::BadRequest},
        {"GET / HTTP/1.1\r\n Host: h\r\n\r\n", State::BadRequest},
        {"GET / HTTP/1.1\r\nHost: h\r\nX: a\r\n \r\n\r\n", State::BadRequest},
        {"GET / HTTP/1.1\r\nX: a \t b\t\r\n\r\n", State::Complete},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", State::Complete},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::BadRequest},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\nabcdef\r\n0\r\n\r\n", State::BodyTooLarge},
        {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", State::HeadTooLarge},
        {"GET / HTTP/1.1\nHost: h\n\n", State::Complete}, // bare line feeds: taken as it stands
        {"", State::Complete},                            // nothing: the parser answers 400
    };
    for (const auto& c : cases) EXPECT_EQ(frameBytewise(c.text, limits), c.expected) << c.text;
}

TEST(HttpRequestFramer, HeadCapHoldsHoweverTheHeadArrives) {
    // The head is what comes before the blank line: a head of exactly the cap is read, one byte
    // more is refused, whether it comes in one piece, byte by byte, or with the bytes that end
    // it (the last line feed, the last line end, the blank line) arriving later.
    HttpServerLimits limits;
    limits.maxHeadBytes = 200;
    // Builds a head of exactly size bytes ending in last. The fixed start takes 19 bytes, so size
    // 200 adds 180 letters and the final byte. A size below 20 would make the unsigned subtraction
    // wrap around.
    auto headOf = [](size_t size, char last) {
        std::string head = "GET / HTTP/1.1\r\nX: ";
        head.append(size - head.size() - 1, 'a');
        return head + last;
    };
    struct Case {
        std::string head;
        State expected;
    } cases[] = {
        {headOf(199, 'a'), State::Complete},
        {headOf(200, 'a'), State::Complete},
        {headOf(201, 'a'), State::HeadTooLarge},
        // A head that ends in a carriage return: that byte could begin the blank line, and must
        // be counted once it does not.
        {headOf(200, '\r'), State::Complete},
        {headOf(201, '\r'), State::HeadTooLarge},
    };
    for (const auto& c : cases) {
        // These four bytes end the head and do not count towards the cap, so the 200 byte head
        // passes although 204 bytes are sent.
        const std::string text = c.head + "\r\n\r\n";
        EXPECT_EQ(frameBytewise(text, limits), c.expected) << c.head.size();
        // Holds back 0 to 4 of the final bytes: 1 is the last line feed, 2 the last line end, and
        // 4 everything after the head. With 0 there is no second piece, so the first feed must
        // decide by itself.
        for (size_t late = 0; late <= 4; ++late) {
            HttpRequestFramer framer(limits);
            State state = framer.feed(text.substr(0, text.size() - late));
            // The rest is sent only if it was asked for. A head that is too long may be refused on
            // the first piece, and that answer stands.
            if (state == State::NeedMore && late > 0) state = framer.feed(text.substr(text.size() - late));
            EXPECT_EQ(state, c.expected) << c.head.size() << " bytes, the last " << late << " later";
        }
    }
}

TEST(HttpRequestFramer, ChunkedBodyCapHoldsHoweverItArrives) {
    // The cap itself is accepted and one byte more refused, whether the chunks come in one
    // piece, in two, or byte by byte.
    HttpServerLimits limits;
    // The cap applies to the decoded bytes of all chunks together. Chunks of 5 and 5 reach 10 and
    // pass, 5 and 6 make 11 and fail, and so do eleven chunks of one byte each. Sizes are
    // hexadecimal, so a is 10 and b is 11.
    limits.maxBodyBytes = 10;
    const std::string head = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        std::string chunks;
        State expected;
    } cases[] = {
        {"5\r\nabcde\r\n5\r\nfghij\r\n0\r\n\r\n", State::Complete},
        {"5\r\nabcde\r\n6\r\nfghijk\r\n0\r\n\r\n", State::BodyTooLarge},
        {"a\r\nabcdefghij\r\n0\r\n\r\n", State::Complete},
        {"b\r\nabcdefghijk\r\n0\r\n\r\n", State::BodyTooLarge},
        {"1\r\na\r\n1\r\nb\r\n1\r\nc\r\n1\r\nd\r\n1\r\ne\r\n1\r\nf\r\n1\r\ng\r\n1\r\nh\r\n1\r\ni\r\n1\r\nj\r\n1\r\nk\r\n0\r\n\r\n",
         State::BodyTooLarge},
    };
    for (const auto& c : cases) {
        HttpRequestFramer whole(limits);
        EXPECT_EQ(whole.feed(head + c.chunks), c.expected) << c.chunks;
        // The first chunk with the head, the rest (the last chunk included) in one more piece.
        size_t firstChunkEnd = c.chunks.find("\r\n", c.chunks.find("\r\n") + 2) + 2;
        HttpRequestFramer split(limits);
        // For "5\r\nabcde\r\n" the size line ends at offset 3 and the data line at 10, so the
        // first piece is the head plus ten bytes of chunk text.
        State afterFirst = split.feed(head + c.chunks.substr(0, firstChunkEnd));
        // A single chunk over the cap can be refused with the first piece already. Its state is
        // then compared as it is, without feeding the framer again.
        EXPECT_EQ(afterFirst == State::NeedMore ? split.feed(c.chunks.substr(firstChunkEnd)) : afterFirst, c.expected)
            << c.chunks;
        EXPECT_EQ(frameBytewise(head + c.chunks, limits), c.expected) << c.chunks;
    }
}

TEST(HttpRequestFramer, ChunkedBodyIsDecodedIntoTheText) {
    HttpServerLimits limits;
    std::string text;
    ASSERT_EQ(frameBytewise("POST /u HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4;ext=1\r\nWiki\r\n5\r\npedia\r\n0\r\nX-T: 1\r\n\r\n",
                            limits, &text),
              State::Complete);
    // The chunk extension and the trailer field are gone and the two chunks are joined. The head
    // stays as it was received, Transfer-Encoding included, although the body after it is no
    // longer chunked.
    EXPECT_EQ(text, "POST /u HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nWikipedia");
}

TEST(HttpRequestFramer, ContinueIsRequestedOnceBeforeTheBody) {
    HttpServerLimits limits;
    HttpRequestFramer framer(limits);
    EXPECT_EQ(framer.feed("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n"), State::NeedMore);
    EXPECT_TRUE(framer.takeContinueRequest());
    // Asking takes the request away, so a caller that polls in a loop sends the interim answer
    // once.
    EXPECT_FALSE(framer.takeContinueRequest());
    EXPECT_EQ(framer.feed("ok"), State::Complete);

    HttpRequestFramer withBody(limits);
    EXPECT_EQ(withBody.feed("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\no"), State::NeedMore);
    // One body byte came along with the head, so the client is not waiting for permission and none
    // is requested, although the body is still incomplete.
    EXPECT_FALSE(withBody.takeContinueRequest());
}

TEST(ChunkedDecoder, SplitAnywhere) {
    std::string encoded = "3\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n";
    // Both ends are included: split 0 gives the first call an empty string, and the last split
    // gives it the whole message.
    for (size_t split = 0; split <= encoded.size(); ++split) {
        ChunkedDecoder decoder;
        std::string body;
        std::string first = encoded.substr(0, split);
        size_t pos = 0;
        decoder.decode(first, pos, body);
        // The decoder moves pos past what it has used. The unused tail must go in front of the
        // later bytes, or a size line cut in two would be lost.
        std::string rest = first.substr(pos) + encoded.substr(split);
        // The position belongs to the old string, so it starts again for the joined one. The body
        // is kept, because decoded bytes are appended to it across calls.
        pos = 0;
        EXPECT_EQ(decoder.decode(rest, pos, body), ChunkedDecoder::Status::Done) << split;
        EXPECT_EQ(body, "abc0123456789");
    }
}

TEST(HttpResponseReader, RefusesWhatIsNotHttpOrIsMisframed) {
    using Verdict = HttpResponseReader::Verdict;
    // A status needs three digits from 100 to 599, followed by a space or the line end: 599
    // passes, while 099, 600, 2000 and 200OK are NotHttp. A 100 response is skipped, and what
    // follows it must be HTTP too. MalformedHead is for a good status line with unusable length or
    // coding fields; "gzip, chunked" falls under it here, where the request framer has a separate
    // state.
    struct Case {
        std::string wire;
        Verdict verdict;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Verdict::Whole},
        {"HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nok", Verdict::Whole},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 599 X\r\nContent-Length: 0\r\n\r\n", Verdict::Whole},
        {"SSH-2.0-OpenSSH_9.6\r\n", Verdict::NotHttp},
        {"SSH", Verdict::NotHttp}, // refused before a line ends
        {"<html>", Verdict::NotHttp},
        {"HTTP/1.1 99999999999 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 -200 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 0 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 099 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 600 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 2000 OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 200OK\r\n\r\n", Verdict::NotHttp},
        {"HTTP/2 200\r\n\r\n", Verdict::NotHttp},
        {"HTTP/1.1 100 Continue\r\n\r\nSSH-2.0\r\n", Verdict::NotHttp},
        {"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", Verdict::MalformedHead},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5abc\r\n\r\nhello", Verdict::MalformedHead},
        {"HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello", Verdict::MalformedHead},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", Verdict::MalformedHead},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nhello", Verdict::MalformedHead},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", Verdict::MalformedHead},
    };
    for (const auto& c : cases) {
        // Whole, and byte by byte: the verdict must not depend on how bytes arrive.
        for (bool bytewise : {false, true}) {
            HttpResponseReader reader;
            if (bytewise) {
                for (char ch : c.wire)
                    if (!reader.feed(std::string_view(&ch, 1))) break;
            } else {
                reader.feed(c.wire);
            }
            // The reader is never told that the input has ended, so every row must be settled by
            // its bytes alone.
            EXPECT_EQ(reader.verdict(), c.verdict) << c.wire << (bytewise ? " (byte by byte)" : "");
        }
    }
}

TEST(HttpResponseReader, CompletesAtLengthOrChunkEnd) {
    HttpResponseReader byLength;
    // True means the reader wants more: 2 of the 4 body bytes have arrived. The next two complete
    // the body and turn the answer to false.
    EXPECT_TRUE(byLength.feed("HTTP/1.1 200 OK\r\ncontent-length: 4\r\n\r\nab"));
    EXPECT_FALSE(byLength.feed("cd"));

    HttpResponseReader chunked;
    std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
    for (char c : wire) chunked.feed(std::string_view(&c, 1));
    EXPECT_TRUE(chunked.complete());
    // As with requests, the body is stored decoded, 5 and 6 bytes joined, under an unchanged head.
    EXPECT_EQ(chunked.text(), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nhello world");
}
