#include "runtime/interpreter/StringMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vesk;

namespace {

std::string byByte(const std::string& text, char first, char last) {
    std::string out = text;
    for (char& c : out)
        if (c >= first && c <= last) c = char(c ^ 0x20);
    return out;
}

std::string upper(const std::string& text) {
    std::string out(text.size(), '\0');
    StringMethods::upperInto(out.data(), text);
    return out;
}

std::string lower(const std::string& text) {
    std::string out(text.size(), '\0');
    StringMethods::lowerInto(out.data(), text);
    return out;
}

} // namespace

// Every byte value at every position of texts around the eight-byte steps (lengths 0 to 17):
// only ASCII letters change case; bytes of UTF-8 sequences and the neighbours of the letter
// ranges ('@', '[', '`', '{') stay as they are.
TEST(StringMethods, CaseChangesOnlyAsciiLettersAtEveryPosition) {
    for (size_t length = 0; length <= 17; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'm');
                for (size_t i = 0; i < length; i += 3) text[i] = 'Q';
                text[at] = char(byte);
                ASSERT_EQ(upper(text), byByte(text, 'a', 'z')) << "length " << length << " at " << at << " byte " << byte;
                ASSERT_EQ(lower(text), byByte(text, 'A', 'Z')) << "length " << length << " at " << at << " byte " << byte;
            }
        }
    }
    EXPECT_EQ(upper("h\xC3\xA9llo, w\xC3\xB6rld! [@`{]"), "H\xC3\xA9LLO, W\xC3\xB6RLD! [@`{]");
    EXPECT_EQ(lower("MIXED Case 123 \xC3\x89T\xC3\x89"), "mixed case 123 \xC3\x89t\xC3\x89");
}

// One byte swapped for another from the first occurrence on, around the eight-byte steps: every
// occurrence after `first` changes, and nothing before it or of another value.
TEST(StringMethods, ByteSwapChangesEveryOccurrenceFromTheFirst) {
    const unsigned char values[] = {'a', 'A', 0x00, 0x7F, 0x80, 0xC3, 0xFF};
    for (size_t length = 1; length <= 17; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (unsigned char from : values) {
                for (unsigned char other : values) {
                    std::string text(length, char(other));
                    text[at] = char(from);
                    if (at + 1 < length) text[length - 1] = char(from);
                    size_t first = text.find(char(from));
                    std::string expected = text;
                    for (size_t i = first; i < length; ++i)
                        if (expected[i] == char(from)) expected[i] = '#';
                    std::string out(length, '\0');
                    StringMethods::swapBytesInto(out.data(), text, first, char(from), '#');
                    ASSERT_EQ(out, expected) << "length " << length << " at " << at << " from " << int(from);
                }
            }
        }
    }
}

// Pieces counted by a one-byte separator around the eight-byte steps: one more than the
// separators, wherever they stand, and bytes that differ from it only in their high bit or
// case do not count.
TEST(StringMethods, PiecesOfOneByteSeparatorsAreCountedEverywhere) {
    for (size_t length = 0; length <= 17; ++length) {
        for (size_t mask = 0; mask < (size_t(1) << (length < 10 ? length : 10)); ++mask) {
            std::string text(length, 'x');
            size_t separators = 0;
            for (size_t i = 0; i < length && i < 10; ++i)
                if (mask & (size_t(1) << i)) {
                    text[i] = ',';
                    ++separators;
                }
            if (length > 12) {
                text[length - 1] = ',';
                text[length - 2] = char(',' | 0x80);
                ++separators;
            }
            ASSERT_EQ(StringMethods::pieceCount(text, ","), separators + 1) << "length " << length << " mask " << mask;
        }
    }
    EXPECT_EQ(StringMethods::pieceCount("", ","), 1u);
    EXPECT_EQ(StringMethods::pieceCount("a,b", ""), 3u);
    EXPECT_EQ(StringMethods::pieceCount("a::b::", "::"), 3u);
}

// Trim takes spaces, tabs, line feeds and carriage returns from both ends and nothing else:
// vertical tabs, form feeds, NUL and bytes above 127 stay, as do blanks inside.
TEST(StringMethods, TrimTakesOnlyTheFourBlanksFromTheEnds) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"x", "x"},
        {" \tx y\r\n", "x y"},
        {"\vx\f", "\vx\f"},
        {" \vx\f ", "\vx\f"},
        {std::string("\0x\0", 3), std::string("\0x\0", 3)},
        {"\xa0x\xa0", "\xa0x\xa0"},
        {"\x20\x21", "\x21"},
        {"\x1f", "\x1f"},
        {"\x08\x0e", "\x08\x0e"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(StringMethods::trim(c.text)), c.trimmed) << c.text;
}

// The byte search that split and replace scan with: at every length around the sixteen-byte
// blocks, from every start, with every limit, for a plain byte and one with its high bit set
// (next to its low-bit twin), it finds exactly the hits a byte loop finds, in order, and says
// "more" only when there are more than the limit.
TEST(StringMethods, ByteSearchFindsEveryHitFromTheStartUpToTheLimit) {
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return unsigned(seed >> 33);
    };
    for (char byte : {',', char(0xAC)}) {
        for (size_t length = 0; length <= 49; ++length) {
            std::string text(length, 'x');
            for (char& c : text) {
                unsigned pick = next() % 4;
                c = pick == 0 ? byte : pick == 1 ? char(byte ^ 0x80) : 'x';
            }
            for (size_t from = 0; from <= length + 1; ++from) {
                std::vector<size_t> expected;
                for (size_t i = from; i < length; ++i)
                    if (text[i] == byte) expected.push_back(i);
                for (size_t limit : {size_t(0), size_t(1), size_t(3), size_t(64)}) {
                    size_t found[64];
                    size_t hits = StringMethods::findByteAll(text, byte, from, found, limit);
                    if (expected.size() > limit) {
                        ASSERT_EQ(hits, limit + 1) << "length " << length << " from " << from;
                        continue;
                    }
                    ASSERT_EQ(hits, expected.size()) << "length " << length << " from " << from;
                    for (size_t i = 0; i < hits; ++i) ASSERT_EQ(found[i], expected[i]) << "length " << length;
                }
            }
        }
    }
}
