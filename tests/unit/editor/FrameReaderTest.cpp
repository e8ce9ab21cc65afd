/*
 * Checks the framing of messages as a Content-Length header block followed by a body of that many
 * bytes, mostly on the reading side. The readAll() helpers collect bodies until next() returns
 * false, once from a string and once from any stream, so the same bytes can be fed whole or in
 * single-byte pieces. Other tests call next() directly to see how reading ends on unusable or
 * incomplete input.
 */
#include "editor/protocol/FrameReader.h"
#include "editor/protocol/FrameWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using vesk::editor::FrameReader;

namespace {

// A stream that hands out at most one byte per read, like a slow pipe.
class TrickleBuf : public std::streambuf {
public:
    explicit TrickleBuf(std::string data) : data(std::move(data)) {}

protected:
    // Runs when the one-byte buffer is used up and refills it with the next byte. to_int_type()
    // matters for bytes such as 0xC3, which as a negative char could otherwise be confused with
    // the end-of-file value.
    int_type underflow() override {
        if (position >= data.size())
            return traits_type::eof();
        current = data[position];
        setg(&current, &current, &current + 1);
        ++position;
        return traits_type::to_int_type(current);
    }

private:
    std::string data;
    size_t position = 0;
    char current = 0;
};

// The same string is passed to each call, so next() must replace its content rather than append to
// it.
std::vector<std::string> readAll(std::istream& in) {
    FrameReader reader(in);
    std::vector<std::string> bodies;
    std::string body;
    while (reader.next(body))
        bodies.push_back(body);
    return bodies;
}

std::vector<std::string> readAll(const std::string& data) {
    std::istringstream in(data);
    return readAll(in);
}

} // namespace

// Leading blanks and one plus sign are accepted and parsing stops at the first other character, so
// "42abc" gives 42. A minus sign is refused instead of wrapping to a huge value, and one past
// UINT64_MAX gives no value.
TEST(FrameReader, LengthValuesAreCheckedNotTrusted) {
    struct Case {
        const char* text;
        std::optional<uint64_t> length;
    } cases[] = {
        {"42", 42},
        {"  +17", 17},
        {"42abc", 42},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"+-5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameReader::parseLength(c.text), c.length) << c.text;
}

TEST(FrameReader, BodiesArriveInPiecesAndHeadersVary) {
    // The second message ends its lines with a bare newline and repeats the length, where the
    // later 3 wins over 99. The third counts bytes: two quotes, two for the accented letter and 15
    // for the rest make 19.
    std::string data = "Content-Length: 2\r\n\r\n{}"
                       "Content-Type: a\nContent-Length: 99\nContent-Length: 3\n\n[1]"
                       "Content-Length: 19\r\n\r\n\"\xc3\xa9 two bytes each\"";
    std::vector<std::string> expected = {"{}", "[1]", "\"\xc3\xa9 two bytes each\""};
    EXPECT_EQ(readAll(data), expected);
    TrickleBuf trickle(data);
    std::istream in(&trickle);
    EXPECT_EQ(readAll(in), expected);
}

TEST(FrameReader, StopsForGoodWithoutAUsableLength) {
    const char* tails[] = {
        "Content-Length: 0\r\n\r\n",
        "Content-Length: 268435457\r\n\r\n{}",        // one byte over the cap
        "Content-Length: 18446744073709551615\r\n\r\n", // never allocated up front
        "Content-Length: -1\r\n\r\n{}",
        "\r\nContent-Length: 2\r\n\r\n{}",              // a stray blank line is a block of its own
    };
    for (const char* tail : tails) {
        // A well-formed message follows each bad one. It must not be returned, even on a second
        // call, because after an unusable length the start of the next message is unknown.
        std::istringstream in(std::string("Content-Length: 1\r\n\r\n1") + tail + "Content-Length: 1\r\n\r\n2");
        FrameReader reader(in);
        std::string body;
        ASSERT_TRUE(reader.next(body)) << tail;
        EXPECT_EQ(body, "1");
        EXPECT_FALSE(reader.next(body)) << tail;
        EXPECT_FALSE(reader.next(body)) << tail;
    }
}

TEST(FrameReader, InputEndingInsideAMessageDropsIt) {
    // The input ends within the headers, before the body, and after two of nine body bytes.
    for (const char* data : {"Content-Length: 2\r\n", "Content-Length: 2\r\n\r\n", "Content-Length: 9\r\n\r\n{}"}) {
        std::istringstream in(data);
        FrameReader reader(in);
        std::string body;
        EXPECT_FALSE(reader.next(body)) << data;
    }
}

TEST(FrameReader, OverlongHeaderLinesAreReadButNotKept) {
    // A header line of over a mebibyte must still be consumed to its end, or the length header
    // after it would not be found.
    std::string noise(1 << 20, 'x');
    EXPECT_EQ(readAll("X-Noise: " + noise + "\r\nContent-Length: 2\r\n\r\n{}"), std::vector<std::string>{"{}"});
    // A length header whose digits run past what is kept overflows and is unusable.
    EXPECT_TRUE(readAll("Content-Length: " + std::string(5000, '1') + "\r\n\r\n{}").empty());
}

TEST(FrameWriter, CountsBytesAndFlushesEachMessage) {
    std::ostringstream out;
    vesk::editor::writeFrame(out, "{\"a\":\"\xc3\xa9\"}");
    // The body has nine characters but ten bytes, as the accented letter takes two in UTF-8.
    EXPECT_EQ(out.str(), "Content-Length: 10\r\n\r\n{\"a\":\"\xc3\xa9\"}");
}
