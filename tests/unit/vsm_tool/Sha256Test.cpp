/*
 * Checks SHA-256 hashing against published digests, against itself when one message arrives in
 * different pieces, and against files on disk. The one-shot hash() is the reference: update()
 * followed by finalize() must reach the same hex text, and hashFile() must match hash() of the
 * same bytes.
 */
#include "vsm/tool/Sha256.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using vsm::Sha256;

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256::hash(std::string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hash(std::vector<uint8_t>()), Sha256::hash(std::string()));
    EXPECT_EQ(Sha256::hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256::hash(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Padding adds one 0x80 byte and an 8-byte length, up to a multiple of 64. So 55 bytes still fit
// one block (55 + 1 + 8 = 64) while 56 need a second, and 119 and 120 are the same edge one block
// later.
TEST(Sha256, PaddingBoundariesAndPieces) {
    // Reference digests from the same message fed byte by byte.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
        Sha256 byByte;
        for (char c : message) byByte.update(std::string(1, c));
        Sha256 inPieces;
        inPieces.update(message.substr(0, length / 3));
        inPieces.update(message.substr(length / 3));
        std::string whole = Sha256::hash(message);
        EXPECT_EQ(byByte.finalize(), whole) << length;
        EXPECT_EQ(inPieces.finalize(), whole) << length;
        EXPECT_EQ(whole.size(), 64u);
        EXPECT_EQ(whole.find_first_of("ABCDEF"), std::string::npos);
    }
    EXPECT_EQ(Sha256::hash(std::string(64, 'a')), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

TEST(Sha256, Files) {
    TempFolder dir;
    std::string content(4096 * 3, 'x');
    dir.write("f", content);
    EXPECT_EQ(Sha256::hashFile((dir / "f").string()), Sha256::hash(content));
    dir.write("empty", "");
    EXPECT_EQ(Sha256::hashFile((dir / "empty").string()), Sha256::hash(std::string()));
    // A missing path and a folder both give an empty string, which cannot be confused with the
    // 64-digit digest of an empty file.
    EXPECT_EQ(Sha256::hashFile((dir / "missing").string()), "");
    EXPECT_EQ(Sha256::hashFile(dir.path.string()), "");
}
