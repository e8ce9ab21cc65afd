#include "editor/lsp/PositionConverter.h"

#include <gtest/gtest.h>

#include <string>

using namespace vesk::lsp;

namespace {

// Line 0: "aé€😀b" (bytes 1, 2, 3, 4, 1; UTF-16 units 1, 1, 1, 2, 1). Line 1: a byte that
// starts no character between two letters, and a carriage return before the line feed.
const std::string TEXT = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b\nx\xFFy\r\n";

struct Case {
    int64_t line;
    int64_t bytes;
    int64_t units;
};

} // namespace

TEST(PositionConverter, BytesAndUtf16UnitsBothWays) {
    const Case exact[] = {
        {0, 0, 0},  {0, 1, 1},  {0, 3, 2},  {0, 6, 3}, {0, 10, 5}, {0, 11, 6}, // character boundaries
        {0, 14, 9},                                                           // past the end: one to one
        {1, 1, 1},  {1, 2, 2},  {1, 3, 3},  {1, 4, 4},                        // the stray byte counts one
        {2, 7, 7},  {9, 3, 3},  {0, -1, -1},                                  // no such line, a negative offset
    };
    for (const Case& c : exact) {
        PositionConverter utf16(TEXT, PositionEncoding::Utf16);
        EXPECT_EQ(utf16.toClient(c.line, c.bytes), c.units) << c.line << ":" << c.bytes;
        EXPECT_EQ(utf16.toBytes(c.line, c.units), c.bytes) << c.line << ":" << c.units;
        PositionConverter utf8(TEXT, PositionEncoding::Utf8);
        EXPECT_EQ(utf8.toClient(c.line, c.bytes), c.bytes);
        EXPECT_EQ(utf8.toBytes(c.line, c.bytes), c.bytes);
    }
}

TEST(PositionConverter, OffsetsInsideACharacter) {
    PositionConverter utf16(TEXT, PositionEncoding::Utf16);
    // A byte offset inside a character counts it whole; a unit between the two halves of a
    // surrogate pair lands before the character.
    EXPECT_EQ(utf16.toClient(0, 2), 2);
    EXPECT_EQ(utf16.toClient(0, 7), 5);
    EXPECT_EQ(utf16.toBytes(0, 4), 6);
}
