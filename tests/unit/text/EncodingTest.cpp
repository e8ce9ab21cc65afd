/*
 * Pins the output of the static Encoding codecs on literal inputs: base64, hex, URL, HTML, byte
 * vectors, packed integers, CRC-32 and rot13. The tests share no state and can run in any order.
 * Where a decoder is given malformed text, the expected value is what it salvages, since these
 * decoders return a result rather than an error.
 */
#include <gtest/gtest.h>

#include "stdlib/text/Encoding.h"

using vesk::stdlib::Encoding;

TEST(EncodingBase64, EncodeAndDecode) {
    const char* plain[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
    const char* coded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Encoding::base64Encode(plain[i]), coded[i]);
        EXPECT_EQ(Encoding::base64Decode(coded[i]), plain[i]);
    }
    // Decoding needs no padding and drops leftover bits: "Zh==" carries 12 bits, of which the
    // first 8 give 'f', while a lone "Z" has only 6 and yields nothing. The first character
    // outside the alphabet, '=' included, ends decoding, so "QQ==QUI=" stops after "A".
    struct Case {
        const char* text;
        const char* bytes;
    } lenient[] = {
        {"Zg", "f"}, {"Zh==", "f"}, {"Z", ""}, {"Zm9v YmFy", "foo"}, {"Zm9vYmFy\n", "foobar"},
        {"QQ==QUI=", "A"}, {"Zm9v-", "foo"}, {"Zm9v_", "foo"},
    };
    for (const Case& c : lenient)
        EXPECT_EQ(Encoding::base64Decode(c.text), c.bytes) << c.text;

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Encoding::base64Decode(Encoding::base64Encode(all)), all);
    EXPECT_EQ(Encoding::base64UrlDecode(Encoding::base64UrlEncode(all)), all);
}

TEST(EncodingBase64, UrlSafeAlphabet) {
    // The bits of fb ff split into 62, 63 and 60, which reaches both positions where the two
    // alphabets differ.
    std::string bytes = "\xfb\xff";
    EXPECT_EQ(Encoding::base64Encode(bytes), "+/8=");
    EXPECT_EQ(Encoding::base64UrlEncode(bytes), "-_8");
    EXPECT_EQ(Encoding::base64UrlDecode("-_8"), bytes);
    EXPECT_EQ(Encoding::base64UrlDecode("+/8"), bytes);
    EXPECT_EQ(Encoding::base64UrlDecode("-_8="), bytes);
    EXPECT_EQ(Encoding::base64UrlDecode(""), "");
}

TEST(EncodingHex, EncodeAndLenientDecode) {
    EXPECT_EQ(Encoding::hexEncode(std::string("\x00\xff", 2)), "00ff");
    EXPECT_EQ(Encoding::hexDecode("4A6b"), "Jk");
    // A character that is not a hex digit counts as 0, and an unpaired last digit is dropped.
    EXPECT_EQ(Encoding::hexDecode("zz"), std::string(1, '\0'));
    EXPECT_EQ(Encoding::hexDecode("abc"), "\xab");
    EXPECT_EQ(Encoding::hexDecode("4 1"), "\x40");
    EXPECT_EQ(Encoding::hexDecode(""), "");
}

TEST(EncodingUrl, PercentEncoding) {
    EXPECT_EQ(Encoding::urlEncode("a b&c~"), "a%20b%26c~");
    EXPECT_EQ(Encoding::urlEncode("\xe9\n"), "%E9%0A");
    EXPECT_EQ(Encoding::urlEncode("A-Z_a.z09"), "A-Z_a.z09");
    // An escape cut short by the end of the text stays as it is. Otherwise the two characters
    // after '%' come out as strtol would read them: "-1" wraps to 0xff, " 1" is 1 and "zz" is 0.
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"a+b%20c", "a b c"}, {"%4", "%4"}, {"100%", "100%"}, {"%41%", "A%"}, {"%zz", std::string(1, '\0')},
        {"%-1", "\xff"}, {"% 1", "\x01"}, {"%2B", "+"}, {"%e9", "\xe9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoding::urlDecode(c.text), c.bytes) << c.text;
}

TEST(EncodingHtml, EscapeAndUnescape) {
    EXPECT_EQ(Encoding::htmlEscape("<a href='x'>&</a>\""), "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;&quot;");
    // Unescaping is a single pass: text produced from one entity is not scanned again.
    EXPECT_EQ(Encoding::htmlUnescape("&amp;lt;"), "&lt;");
    for (const char* kept : {"&nbsp;", "&#60;", "&AMP;", "&quot", "&", "a&"})
        EXPECT_EQ(Encoding::htmlUnescape(kept), kept);
    EXPECT_EQ(Encoding::htmlUnescape("&lt;&gt;&quot;&#39;&amp;"), "<>\"'&");
}

TEST(EncodingBytes, Utf8AndAscii) {
    std::string invalid = "\xff\xfe\0x";
    invalid += '\0';
    auto bytes = Encoding::utf8Encode(invalid);
    EXPECT_EQ(bytes.size(), invalid.size());
    EXPECT_EQ(Encoding::utf8Decode(bytes), invalid);
    // Only the low seven bits are kept: 0xe9 & 0x7f is 0x69, 'i'.
    EXPECT_EQ(Encoding::asciiEncode("\xe9"), std::vector<uint8_t>{0x69});
    EXPECT_EQ(Encoding::asciiDecode({0xe9, 0x41}), "iA");
}

TEST(EncodingIntegers, PackAndUnpack) {
    EXPECT_EQ(Encoding::packInt32LE(1), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(Encoding::packInt32BE(1), std::string("\x00\x00\x00\x01", 4));
    EXPECT_EQ(Encoding::packInt32LE(-1), "\xff\xff\xff\xff");
    EXPECT_EQ(Encoding::unpackInt32LE("\xff\xff\xff\xff"), -1);
    EXPECT_EQ(Encoding::unpackInt32BE(Encoding::packInt32BE(-2)), -2);
    EXPECT_EQ(Encoding::unpackInt32LE(Encoding::packInt32LE(INT32_MIN)), INT32_MIN);
    // Fewer than four bytes unpack to 0, and bytes after the fourth are ignored.
    EXPECT_EQ(Encoding::unpackInt32BE("abc"), 0);
    EXPECT_EQ(Encoding::unpackInt32BE(std::string("\x00\x00\x01\x00\x07", 5)), 256);
}

TEST(EncodingChecksums, Crc32AndRot13) {
    EXPECT_EQ(Encoding::crc32(""), 0u);
    EXPECT_EQ(Encoding::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Encoding::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    EXPECT_EQ(Encoding::rot13("Hello, World! 123 \xe9"), "Uryyb, Jbeyq! 123 \xe9");
    EXPECT_EQ(Encoding::rot13(Encoding::rot13("AzZa mN")), "AzZa mN");
}
