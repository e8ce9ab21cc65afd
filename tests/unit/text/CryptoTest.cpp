/*
 * Checks digests, HMAC, key derivation, AES, random values, comparison and text codecs. Fixed
 * expected values come from published examples and reference tables; where the output is random,
 * the tests check its shape and range or decrypt it again. Many cases fix how odd input is
 * treated, since some calls answer it with an empty text, some with a fallback and some with an
 * exception. The last two tests work one level lower and compare the fast SHA-256 block routines
 * with the portable one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "stdlib/text/Aes256.h"
#include "stdlib/text/Crypto.h"
#include "stdlib/text/Sha256Blocks.h"
#include "tests/unit/text/CryptoTestSupport.h"

using vesk::stdlib::Aes256;
using vesk::stdlib::Crypto;

TEST(CryptoDigests, MatchReferenceVectors) {
    for (const DigestVector& v : DIGEST_VECTORS) {
        SCOPED_TRACE("message of " + std::to_string(v.message.size()) + " bytes");
        EXPECT_EQ(Crypto::md5(v.message), v.md5);
        EXPECT_EQ(Crypto::sha1(v.message), v.sha1);
        EXPECT_EQ(Crypto::sha256(v.message), v.sha256);
        EXPECT_EQ(Crypto::sha512(v.message), v.sha512);
    }
    // Published examples: RFC 1321 and FIPS 180-4.
    EXPECT_EQ(Crypto::md5("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(Crypto::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypto::sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty message still hashes one block made up of padding alone.
    EXPECT_EQ(Crypto::sha512(""), "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2"
                                  "877eec2f63b931bd47417a81a538327af927da3e");
}

TEST(CryptoDigests, MillionBytes) {
    // A million bytes are exactly 15625 blocks of 64, so the padding needs a whole block of its
    // own after the data.
    EXPECT_EQ(Crypto::sha256(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CryptoHmac, MatchReferenceVectors) {
    for (const HmacVector& v : HMAC_VECTORS) {
        // The key length is named because HMAC first hashes a key longer than the block, which is
        // 64 bytes for MD5 and SHA-256 and 128 for SHA-512.
        SCOPED_TRACE("key of " + std::to_string(v.key.size()) + " bytes, message of " +
                     std::to_string(v.message.size()));
        EXPECT_EQ(Crypto::hmacMd5(v.key, v.message), v.md5);
        EXPECT_EQ(Crypto::hmacSha256(v.key, v.message), v.sha256);
        EXPECT_EQ(Crypto::hmacSha512(v.key, v.message), v.sha512);
    }
    // RFC 4231 test case 1.
    EXPECT_EQ(Crypto::hmacSha256(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
}

TEST(CryptoHmac, SelectionByName) {
    const std::string key = "k", message = "m";
    EXPECT_EQ(Crypto::hmac("SHA512", key, message), Crypto::hmacSha512(key, message));
    EXPECT_EQ(Crypto::hmac("Md5", key, message), Crypto::hmacMd5(key, message));
    // Any name that is not recognised selects SHA-256 without an error, even "sha1" or a known
    // name with a hyphen or a leading space.
    for (const char* other : {"sha256", "", "sha1", "sha-512", " md5", "whatever"})
        EXPECT_EQ(Crypto::hmac(other, key, message), Crypto::hmacSha256(key, message)) << other;
}

TEST(CryptoPbkdf2, MatchReferenceVectors) {
    for (const Pbkdf2Vector& v : PBKDF2_VECTORS)
        EXPECT_EQ(Crypto::pbkdf2(v.password, v.salt, v.iterations, v.keyLength), v.key) << v.password;
    EXPECT_EQ(Crypto::pbkdf2("p", "s", 5, 0), "");
    // Iteration counts below 1 are taken as 1.
    EXPECT_EQ(Crypto::pbkdf2("p", "s", 0, 32), Crypto::pbkdf2("p", "s", 1, 32));
    EXPECT_EQ(Crypto::pbkdf2("p", "s", -4, 32), Crypto::pbkdf2("p", "s", 1, 32));
    // 33 bytes come back as 66 hex digits. A longer key only continues a shorter one, so its first
    // 64 digits are the 32-byte key.
    std::string longer = Crypto::pbkdf2("p", "s", 3, 33);
    EXPECT_EQ(longer.size(), 66u);
    EXPECT_EQ(longer.substr(0, 64), Crypto::pbkdf2("p", "s", 3, 32));
}

// Key lengths past the RFC 8018 bound (and negative lengths from scripts, which arrive as
// huge counts) end the call at once with a length error.
TEST(CryptoPbkdf2, KeyLengthBeyondTheBoundIsALengthError) {
    // The first value is the smallest length refused. The casts wrap around: -32 becomes 2^64 -
    // 32.
    for (uint64_t length : {Crypto::MAX_PBKDF2_KEY_LENGTH + 1, uint64_t(-1), uint64_t(-32), uint64_t(1) << 63})
        EXPECT_THROW(Crypto::pbkdf2("p", "s", 1, length), std::length_error) << length;
}

namespace {

// A mistyped literal gives an empty vector, because hexDecode answers bad hex with an empty text.
// The callers pass only a pointer to the cipher, so the length of a literal has to be right.
std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::string raw = Crypto::hexDecode(hex);
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

} // namespace

TEST(CryptoAes, BlockCipherKnownAnswers) {
    // FIPS-197 appendix C.3.
    std::vector<uint8_t> key = bytesOf("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::vector<uint8_t> block = bytesOf("00112233445566778899aabbccddeeff");
    Aes256 cipher(key.data());
    // Works in place: the block now holds the ciphertext, which the decryption below turns back
    // into the plaintext.
    cipher.encryptBlock(block.data());
    EXPECT_EQ(block, bytesOf("8ea2b7ca516745bfeafc49904b496089"));
    cipher.decryptBlock(block.data());
    EXPECT_EQ(block, bytesOf("00112233445566778899aabbccddeeff"));

    // NIST SP 800-38A F.2.5, CBC-AES256.
    Aes256 cbc(bytesOf("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4").data());
    std::vector<uint8_t> previous = bytesOf("000102030405060708090a0b0c0d0e0f");
    const char* plain[] = {"6bc1bee22e409f96e93d7e117393172a", "ae2d8a571e03ac9c9eb76fac45af8e51",
                           "30c81c46a35ce411e5fbc1191a0a52ef", "f69f2445df4f9b17ad2b417be66c3710"};
    const char* expected[] = {"f58c4c04d6e5f1ba779eabfb5f7bfbd6", "9cfc4e967edb808d679f777bc6702c7d",
                              "39f23369a9d9bacfa530e26304231461", "b2eb05e2c39be9fcda6c19078c6a9d1b"};
    // The cipher handles single blocks only, so the test does the CBC chaining itself: each
    // plaintext block is XORed with the previous ciphertext block, the first one with the IV.
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> b = bytesOf(plain[i]);
        for (int j = 0; j < 16; ++j) b[j] ^= previous[j];
        cbc.encryptBlock(b.data());
        EXPECT_EQ(b, bytesOf(expected[i])) << "block " << i;
        previous = b;
    }
}

TEST(CryptoAes, RoundTripsAndFixedIvs) {
    std::string binary = std::string("\0\x01\xff\x80zero", 8);
    for (const std::string& plaintext : {std::string(), std::string("hello"), std::string(16, 'x'), binary,
                                         std::string(1000, 'q')}) {
        // An empty IV asks for a random one. It is returned as 32 hex digits, and decryption needs
        // it along with the ciphertext.
        auto [ciphertext, iv] = Crypto::aesEncrypt("secret", plaintext, "");
        EXPECT_EQ(iv.size(), 32u);
        // Padding adds 1 to 16 bytes, so there is always one block more than the full ones, at 32
        // digits each: 0 bytes give 32 digits, 16 give 64 and 1000 give 63 * 32 = 2016.
        EXPECT_EQ(ciphertext.size(), (plaintext.size() / 16 + 1) * 32);
        EXPECT_EQ(Crypto::aesDecrypt("secret", ciphertext, iv), plaintext);
    }
    EXPECT_NE(Crypto::aesEncrypt("k", "p", "").second, Crypto::aesEncrypt("k", "p", "").second);

    const std::string ivHex = "000102030405060708090a0b0c0d0e0f";
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", ivHex), Crypto::aesEncrypt("k", "p", ivHex));
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", ivHex).second, ivHex);
    // Sixteen characters are taken as the raw IV bytes, even though these would all pass as hex
    // digits. Only 32 hex digits are decoded.
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", "0123456789abcdef").second, Crypto::hexEncode("0123456789abcdef"));
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", "0123456789abcdefWXYZ").second, Crypto::hexEncode("0123456789abcdef"));
    // A short IV is filled up with zero bytes: 5 + 11 = 16.
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", "abcde").second, Crypto::hexEncode(std::string("abcde") + std::string(11, '\0')));
    // 32 characters that are not all hexadecimal digits: the first 16 bytes, like other lengths.
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", std::string(32, 'g')).second, Crypto::hexEncode(std::string(16, 'g')));
    // One wrong digit at the very end is enough for the text to count as raw bytes instead of hex.
    std::string almostHex = "000102030405060708090a0b0c0d0e0z";
    EXPECT_EQ(Crypto::aesEncrypt("k", "p", almostHex).second, Crypto::hexEncode(almostHex.substr(0, 16)));
    EXPECT_EQ(Crypto::aesEncrypt("k", std::string(15, 'a'), ivHex).first.size(), 32u);
    EXPECT_EQ(Crypto::aesEncrypt("k", std::string(16, 'a'), ivHex).first.size(), 64u);
}

TEST(CryptoAes, DecryptRejectsMalformedInput) {
    const std::string ivHex = "000102030405060708090a0b0c0d0e0f";
    // The plaintext is exactly 16 bytes, so the ciphertext has a second block that is nothing but
    // padding, 64 digits in all.
    auto [ciphertext, iv] = Crypto::aesEncrypt("key", "some plaintext!!", ivHex);
    std::string upper = ciphertext;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Crypto::aesDecrypt("key", upper, "000102030405060708090A0B0C0D0E0F"), "some plaintext!!");

    std::string altered = ciphertext;
    // The last digit lies in the padding block. Changing it garbles that whole block, and the
    // padding check then refuses the text. Key, IV and plaintext are fixed, so the outcome is the
    // same in every run.
    altered[altered.size() - 1] = altered.back() == '0' ? '1' : '0';
    EXPECT_EQ(Crypto::aesDecrypt("key", altered, ivHex), "");
    // Decryption is stricter than encryption: an IV of 15 or 17 bytes is refused, not filled up or
    // cut.
    EXPECT_EQ(Crypto::aesDecrypt("key", ciphertext, ivHex.substr(0, 30)), "");
    EXPECT_EQ(Crypto::aesDecrypt("key", ciphertext, ivHex + "00"), "");
    // 63 digits do not make whole bytes, and the 48 digits of the next case make 24 bytes, which
    // are not whole blocks.
    EXPECT_EQ(Crypto::aesDecrypt("key", ciphertext.substr(1), ivHex), "");
    EXPECT_EQ(Crypto::aesDecrypt("key", ciphertext.substr(0, 48), ivHex), "");
    EXPECT_EQ(Crypto::aesDecrypt("key", "", ivHex), "");
    // A wrong key may by chance produce valid padding, so the test asks only that the plaintext
    // does not appear, not that the result is empty.
    EXPECT_EQ(Crypto::aesDecrypt("other key", ciphertext, ivHex).find("some plaintext"), std::string::npos);
}

TEST(CryptoRandom, CountsRangesAndShapes) {
    EXPECT_EQ(Crypto::randomBytes(0), "");
    EXPECT_TRUE(Crypto::randomBytesArray(0).empty());
    EXPECT_TRUE(Crypto::randomBytesRaw(0).empty());
    std::string hex = Crypto::randomBytes(16);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    for (int64_t b : Crypto::randomBytesArray(64)) EXPECT_TRUE(b >= 0 && b <= 255);
    EXPECT_THROW(Crypto::randomBytes(static_cast<uint64_t>(-1)), std::length_error);
    EXPECT_THROW(Crypto::randomBytesArray(uint64_t(1) << 40), std::length_error);

    EXPECT_EQ(Crypto::randomInt(5, 5), 5);
    // With the bounds reversed, the lower one is returned and nothing is thrown.
    EXPECT_EQ(Crypto::randomInt(7, 3), 7);
    std::set<int64_t> seen;
    // The chance that 500 even draws miss one of the seven values is below one in 10^30, so the
    // count at the end does not make the test flaky.
    for (int i = 0; i < 500; ++i) {
        int64_t v = Crypto::randomInt(-3, 3);
        ASSERT_TRUE(v >= -3 && v <= 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    Crypto::randomInt(INT64_MIN, INT64_MAX); // the span 2^64 must not divide by zero
    for (int i = 0; i < 1000; ++i) {
        double f = Crypto::randomFloat();
        ASSERT_TRUE(f >= 0.0 && f < 1.0);
        // Multiplying by 2^53 must give a whole number, which means that f is a multiple of 2^-53.
        // The scaling is exact, as it changes only the exponent.
        ASSERT_EQ(std::ldexp(f, 53), std::floor(std::ldexp(f, 53))); // 53 bits, no more
    }
}

TEST(CryptoRandom, Uuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string uuid = Crypto::randomUUID();
        ASSERT_EQ(uuid.size(), 36u);
        for (int dash : {8, 13, 18, 23}) EXPECT_EQ(uuid[dash], '-');
        // The first digit of the third group is the version, 4 for random UUIDs.
        EXPECT_EQ(uuid[14], '4');
        // The top two bits of this digit are the variant, binary 10, which leaves 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
        EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(CryptoCompare, TimingSafeEqual) {
    EXPECT_TRUE(Crypto::timingSafeEqual("", ""));
    EXPECT_TRUE(Crypto::timingSafeEqual("abc", "abc"));
    EXPECT_FALSE(Crypto::timingSafeEqual("abc", "abcd"));
    EXPECT_FALSE(Crypto::timingSafeEqual("abc", "abd"));
    // The lengths differ, though a comparison of C strings would stop at the NUL and find the two
    // equal.
    EXPECT_FALSE(Crypto::timingSafeEqual(std::string("a\0", 2), "a"));
}

TEST(CryptoCodecs, HexIsStrictBase64IsLenient) {
    EXPECT_EQ(Crypto::hexDecode("4A6b"), "Jk");
    EXPECT_EQ(Crypto::hexEncode(Crypto::hexDecode("4A6B")), "4a6b");
    // One bad digit voids the whole text: "00g0" does not give its valid first byte. An empty
    // result therefore stands for both empty and malformed input.
    for (const char* bad : {"abc", "zz", "4g", "4 ", "", "00g0"})
        EXPECT_EQ(Crypto::hexDecode(bad), "") << bad;
    EXPECT_EQ(Crypto::base64Encode("a"), "YQ==");
    EXPECT_EQ(Crypto::base64Encode("ab"), "YWI=");
    EXPECT_EQ(Crypto::base64Encode("abc"), "YWJj");
    // Decoding ends at the first character outside the alphabet and keeps what came before, so the
    // second group is lost. Line breaks and spaces are not skipped.
    EXPECT_EQ(Crypto::base64Decode("YWJj\nYWJj"), "abc");
    EXPECT_EQ(Crypto::base64Decode("YWJj YWJj"), "abc");
    // Padding may be missing: three characters carry 18 bits, enough for two bytes. The single
    // character left over in the next case has only 6 bits and is dropped.
    EXPECT_EQ(Crypto::base64Decode("YWI"), "ab");
    EXPECT_EQ(Crypto::base64Decode("YWJjY"), "abc");
    // The URL variant of the alphabet is not accepted, so decoding ends at the first character.
    EXPECT_EQ(Crypto::base64Decode("-_8"), "");
    // A byte above 127 ends the text like any other foreign character. The two before it hold 12
    // bits, which give one byte.
    EXPECT_EQ(Crypto::base64Decode("YW\xc3"), "a");
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Crypto::base64Decode(Crypto::base64Encode(all)), all);
}

// The SHA extensions path and the portable path give the same state for any run of blocks.
TEST(CryptoDigests, HardwareAndPortableSha256Agree) {
    std::string data;
    for (int i = 0; i < 64 * 40; ++i) data += static_cast<char>((i * 131 + 7) & 0xFF);
    for (size_t blocks : {size_t(1), size_t(2), size_t(3), size_t(40)}) {
        // The state is updated in place, and compress has to continue from whatever it is given,
        // so any start will do as long as both arrays agree.
        uint32_t fast[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint32_t slow[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        vesk::stdlib::Sha256Blocks::compress(fast, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        vesk::stdlib::Sha256Blocks::compressPortable(slow, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(fast[i], slow[i]) << blocks << " blocks, word " << i;
    }
}

// The AVX2 path schedules blocks in pairs: odd and even runs, a lone block and long runs all give
// the portable state, over bytes with every bit pattern.
TEST(CryptoDigests, VectorScheduleAndPortableSha256Agree) {
    if (!vesk::stdlib::Sha256Blocks::vectorScheduleAvailable()) GTEST_SKIP() << "no AVX2 here";
    std::string data;
    uint32_t seed = 12345;
    for (int i = 0; i < 64 * 41; ++i) {
        // Unsigned arithmetic wraps at 2^32, and the fixed seed gives the same data in every run.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 23 to 30, as the low bits of such a generator repeat after short periods.
        data += static_cast<char>(seed >> 23);
    }
    // With 0 blocks the state must stay as it was. The odd counts leave one block without a
    // partner at the end.
    for (size_t blocks : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(40), size_t(41)}) {
        uint32_t fast[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                            0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
        uint32_t slow[8];
        // Copied before the first call, which overwrites `fast` with its result.
        std::copy(fast, fast + 8, slow);
        vesk::stdlib::Sha256Blocks::compressVectorSchedule(fast, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        vesk::stdlib::Sha256Blocks::compressPortable(slow, reinterpret_cast<const uint8_t*>(data.data()), blocks);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(fast[i], slow[i]) << blocks << " blocks, word " << i;
    }
}
