#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk::stdlib {

// Digests, HMAC, PBKDF2, AES-256-CBC, random values and this unit's own hexadecimal and
// Base64 codecs. Every digest, key and random hexadecimal text is lowercase.
class Crypto {
public:
    static std::string md5(const std::string& text);
    static std::string sha1(const std::string& text);
    static std::string sha256(const std::string& text);
    static std::string sha512(const std::string& text);

    static std::string hmacSha256(const std::string& key, const std::string& message);
    static std::string hmacMd5(const std::string& key, const std::string& message);
    static std::string hmacSha512(const std::string& key, const std::string& message);
    // "sha512" and "md5" in any letter case pick those; every other name picks SHA-256.
    static std::string hmac(const std::string& algorithm, const std::string& key, const std::string& message);
    // Raises std::length_error for a key length above MAX_PBKDF2_KEY_LENGTH.
    static std::string pbkdf2(const std::string& password, const std::string& salt, int32_t iterations,
                              uint64_t keyLength);

    // Returns (ciphertext hex, IV hex). An empty IV text draws a fresh random IV.
    static std::pair<std::string, std::string> aesEncrypt(const std::string& key, const std::string& plaintext,
                                                          const std::string& iv);
    // The plaintext, or the empty text for any malformed input or failed padding check.
    static std::string aesDecrypt(const std::string& key, const std::string& ciphertextHex,
                                  const std::string& ivHex);

    // Random bytes come from the operating system's random source. Counts of 2^30 or more
    // raise std::length_error rather than exhausting memory.
    static std::vector<uint8_t> randomBytesRaw(uint64_t count);
    static std::string randomBytes(uint64_t count);
    static std::vector<int64_t> randomBytesArray(uint64_t count);
    static int64_t randomInt(int64_t min, int64_t max);
    static double randomFloat(); // from 0 (included) to 1 (excluded)
    static std::string randomUUID();

    // Compares equal-length texts in time that does not depend on where they differ.
    static bool timingSafeEqual(const std::string& a, const std::string& b);

    static std::string hexEncode(const std::string& bytes);
    // The empty text for odd lengths or any character that is no hexadecimal digit.
    static std::string hexDecode(const std::string& text);
    static std::string base64Encode(const std::string& bytes);
    static std::string base64Decode(const std::string& text);

    static constexpr uint64_t MAX_RANDOM_BYTES = uint64_t(1) << 30;
    // (2^32 - 1) blocks of 32 bytes; longer keys raise std::length_error.
    static constexpr uint64_t MAX_PBKDF2_KEY_LENGTH = ((uint64_t(1) << 32) - 1) * 32;
};

} // namespace vesk::stdlib
