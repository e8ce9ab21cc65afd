/*
 * Provides digests, keyed hashes, key derivation, AES-256 encryption in CBC mode and random values
 * to callers that work with strings. Raw bytes travel inside std::string between the helpers and
 * become lowercase hexadecimal text at the public edge, where the AES functions also read it back.
 * Random results all draw on fillRandom, either through randomWord or through randomBytesRaw.
 * Failures take two forms: malformed text or padding gives an empty string, while oversized
 * requests and a failing random source throw.
 */
#include "stdlib/text/Crypto.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>

#include "stdlib/text/Aes256.h"
#include "stdlib/text/ByteCodec.h"
#include "stdlib/text/Digest.h"

namespace vesk::stdlib {

namespace {

const std::string BASE64_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char HEX_DIGITS[] = "0123456789abcdef";

// The 32 raw digest bytes serve directly as an AES-256 key in aesEncrypt and aesDecrypt.
std::vector<uint8_t> sha256Raw(const std::string& text) {
    std::string digest = Digest::sha256(text);
    return std::vector<uint8_t>(digest.begin(), digest.end());
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// RFC 2104 over a digest that returns raw bytes; blockSize is the hash's input block size.
template <typename Hash>
std::string hmacRaw(Hash hash, size_t blockSize, const std::string& key, const std::string& message) {
    // A key longer than the block is replaced by its digest, and one of exactly blockSize bytes is
    // used as it is. The resize then pads with zeros, so the loop below can read blockSize bytes
    // for any key, even an empty one.
    std::string block = key.size() > blockSize ? hash(key) : key;
    block.resize(blockSize, '\0');
    std::string inner(blockSize, '\0');
    std::string outer(blockSize, '\0');
    for (size_t i = 0; i < blockSize; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    // The message goes after the inner pad and that digest after the outer pad; swapping the order
    // would give a different code.
    inner += message;
    outer += hash(inner);
    return hash(outer);
}

std::string hmacSha256Raw(const std::string& key, const std::string& message) {
    return hmacRaw(Digest::sha256, 64, key, message);
}

// Fills the buffer from the kernel's random source, retrying short reads and interrupts.
void fillRandom(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // The call may deliver fewer bytes than asked for, so the loop asks again for the rest
        // from where it stopped.
        ssize_t got = getrandom(buffer + done, size - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // ENOSYS means the kernel does not have this call. The device file then supplies what is
        // still missing, and bytes already filled are kept.
        if (got < 0 && errno == ENOSYS) {
            int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("random device unavailable");
            while (done < size) {
                ssize_t n = ::read(fd, buffer + done, size - done);
                // A read of 0 bytes counts as a failure like an error does, otherwise the loop
                // would never end. The descriptor is closed before the exception leaves.
                if (n > 0) done += static_cast<size_t>(n);
                else if (n < 0 && errno == EINTR) continue;
                else { ::close(fd); throw std::runtime_error("random device unavailable"); }
            }
            ::close(fd);
            return;
        }
        throw std::runtime_error("random device unavailable");
    }
}

uint64_t randomWord() {
    uint8_t bytes[8];
    fillRandom(bytes, sizeof bytes);
    uint64_t r = 0;
    for (int i = 7; i >= 0; --i) r = (r << 8) | bytes[i]; // little-endian
    return r;
}

} // namespace

std::string Crypto::md5(const std::string& text) { return hexEncode(Digest::md5(text)); }
std::string Crypto::sha1(const std::string& text) { return hexEncode(Digest::sha1(text)); }
std::string Crypto::sha256(const std::string& text) { return hexEncode(Digest::sha256(text)); }
std::string Crypto::sha512(const std::string& text) { return hexEncode(Digest::sha512(text)); }

// Lowercase hexadecimal of the 32-byte code, so 64 characters; pbkdf2 uses the raw form instead.
std::string Crypto::hmacSha256(const std::string& key, const std::string& message) {
    return hexEncode(hmacSha256Raw(key, message));
}

std::string Crypto::hmacMd5(const std::string& key, const std::string& message) {
    return hexEncode(hmacRaw(Digest::md5, 64, key, message));
}

std::string Crypto::hmacSha512(const std::string& key, const std::string& message) {
    return hexEncode(hmacRaw(Digest::sha512, 128, key, message));
}

std::string Crypto::hmac(const std::string& algorithm, const std::string& key, const std::string& message) {
    std::string name = algorithm;
    // Lowers ASCII letters only, independent of the locale, so "SHA512" matches. A name other than
    // sha512 or md5 falls through to HMAC-SHA-256 without an error.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "sha512") return hmacSha512(key, message);
    if (name == "md5") return hmacMd5(key, message);
    return hmacSha256(key, message);
}

std::string Crypto::pbkdf2(const std::string& password, const std::string& salt, int32_t iterations,
                           uint64_t keyLength) {
    // RFC 8018 bounds the derived key at (2^32 - 1) blocks; a negative length from a script
    // arrives here as a huge count and is refused the same way.
    if (keyLength > MAX_PBKDF2_KEY_LENGTH)
        throw std::length_error("pbkdf2 key length too large");
    // Rounds up to whole 32-byte SHA-256 outputs: 40 bytes need 40 / 32 + 1 = 2 blocks, and the 64
    // bytes derived are cut to 40 at the end. A length of 0 gives no blocks and an empty result.
    uint64_t blocks = keyLength / 32 + (keyLength % 32 != 0 ? 1 : 0);
    std::string derived;
    derived.reserve(static_cast<size_t>(blocks * 32)); // fails at once when memory cannot hold it
    // Block numbers start at 1 and are appended to the salt as four bytes, highest first, so block
    // 1 adds 00 00 00 01. Starting at 0 would change the derived key.
    for (uint64_t index = 1; index <= blocks; ++index) {
        std::string message = salt;
        for (int shift = 24; shift >= 0; shift -= 8)
            message += static_cast<char>((static_cast<uint32_t>(index) >> shift) & 0xFF);
        std::string u = hmacSha256Raw(password, message);
        std::string t = u;
        // The first round is already done above, so the loop adds iterations - 1 more. A count of
        // 1, 0 or below therefore gives a single round.
        for (int32_t round = 1; round < iterations; ++round) {
            u = hmacSha256Raw(password, u);
            for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(t[i] ^ u[i]);
        }
        derived += t;
    }
    // The cut is made on raw bytes, so the returned text has twice keyLength characters.
    derived.resize(static_cast<size_t>(keyLength));
    return hexEncode(derived);
}

std::pair<std::string, std::string> Crypto::aesEncrypt(const std::string& key, const std::string& plaintext,
                                                       const std::string& ivText) {
    // Hashing turns key text of any length into the 32 bytes the cipher needs. aesDecrypt must
    // derive its key in the same way.
    std::vector<uint8_t> aesKey = sha256Raw(key);
    uint8_t iv[16] = {};
    // An empty text asks for a fresh random vector. Text of 32 characters is taken as hexadecimal
    // only if it decodes to 16 bytes; the length alone does not decide.
    if (ivText.empty()) {
        std::vector<uint8_t> fresh = randomBytesRaw(16);
        std::memcpy(iv, fresh.data(), 16);
    } else if (ivText.size() == 32 && hexDecode(ivText).size() == 16) {
        std::string decoded = hexDecode(ivText);
        std::memcpy(iv, decoded.data(), 16);
    } else {
        // Any other text, also 32 characters that are not all hexadecimal digits: its first
        // 16 bytes, padded with zeros.
        std::memcpy(iv, ivText.data(), std::min<size_t>(16, ivText.size()));
    }

    // The padding is 1 to 16 bytes, each holding the count: 20 bytes of text get 12, and 16 bytes
    // get a whole extra block. It is never 0, so the last byte can always be read back as the
    // count.
    size_t padding = 16 - plaintext.size() % 16;
    std::string data = plaintext;
    data.append(padding, static_cast<char>(padding));

    Aes256 cipher(aesKey.data());
    uint8_t previous[16];
    std::memcpy(previous, iv, 16);
    // Each block is mixed with the ciphertext before it, or with the vector for the first, and
    // then enciphered in place. The mixing must come first, and previous must be updated
    // afterwards.
    for (size_t offset = 0; offset < data.size(); offset += 16) {
        uint8_t* block = reinterpret_cast<uint8_t*>(&data[offset]);
        for (int i = 0; i < 16; ++i) block[i] ^= previous[i];
        cipher.encryptBlock(block);
        std::memcpy(previous, block, 16);
    }
    // The vector is returned beside the ciphertext because decryption needs it and it may have
    // been made here.
    return {hexEncode(data), hexEncode(std::string(reinterpret_cast<const char*>(iv), 16))};
}

std::string Crypto::aesDecrypt(const std::string& key, const std::string& ciphertextHex, const std::string& ivHex) {
    // Malformed hexadecimal decodes to an empty string, so the test below covers it together with
    // empty input and incomplete blocks. An empty result is also what an encrypted empty text
    // gives back.
    std::string data = hexDecode(ciphertextHex);
    if (data.empty() || data.size() % 16 != 0)
        return "";
    std::string iv = hexDecode(ivHex);
    if (iv.size() != 16)
        return "";
    std::vector<uint8_t> aesKey = sha256Raw(key);
    Aes256 cipher(aesKey.data());
    uint8_t previous[16];
    std::memcpy(previous, iv.data(), 16);
    for (size_t offset = 0; offset < data.size(); offset += 16) {
        uint8_t* block = reinterpret_cast<uint8_t*>(&data[offset]);
        uint8_t saved[16];
        // The ciphertext is saved before the block is overwritten, as the next block has to be
        // mixed with it and not with the plaintext.
        std::memcpy(saved, block, 16);
        cipher.decryptBlock(block);
        for (int i = 0; i < 16; ++i) block[i] ^= previous[i];
        std::memcpy(previous, saved, 16);
    }
    // PKCS#7: checked over the whole last block so the time does not tell which byte failed.
    uint8_t n = static_cast<uint8_t>(data.back());
    // Valid counts run from 1 to 16. The tests here and in the loop are joined with | and &
    // because || and && would skip work depending on the data.
    uint8_t bad = static_cast<uint8_t>((n == 0) | (n > 16));
    for (size_t i = 0; i < 16; ++i) {
        // Counting from the end, i below n marks a padding byte. With n = 3 the last three bytes
        // must each be 3, while the other thirteen are read but do not affect the result.
        uint8_t inPadding = static_cast<uint8_t>(i < n);
        uint8_t byte = static_cast<uint8_t>(data[data.size() - 1 - i]);
        bad |= static_cast<uint8_t>(inPadding & (byte != n));
    }
    if (bad)
        return "";
    // At least 16 bytes are present and n is at most 16 here, so the subtraction cannot wrap.
    data.resize(data.size() - n);
    return data;
}

std::vector<uint8_t> Crypto::randomBytesRaw(uint64_t count) {
    // The limit itself is refused too, unlike the pbkdf2 limit. The check stands before the cast
    // and the allocation, so a huge count fails without claiming memory.
    if (count >= MAX_RANDOM_BYTES)
        throw std::length_error("random byte count too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    if (count > 0)
        fillRandom(bytes.data(), bytes.size());
    return bytes;
}

// Two hexadecimal digits per byte, so the text is twice as long as count.
std::string Crypto::randomBytes(uint64_t count) {
    std::vector<uint8_t> bytes = randomBytesRaw(count);
    return hexEncode(std::string(bytes.begin(), bytes.end()));
}

std::vector<int64_t> Crypto::randomBytesArray(uint64_t count) {
    std::vector<uint8_t> bytes = randomBytesRaw(count);
    // Each byte is widened on its own, giving numbers from 0 to 255.
    return std::vector<int64_t>(bytes.begin(), bytes.end());
}

int64_t Crypto::randomInt(int64_t min, int64_t max) {
    // An empty or reversed range gives min and draws no random bytes.
    if (min >= max)
        return min;
    uint64_t r = randomWord();
    // Both ends are included: 1 to 6 has a span of 6, so a word of 20 gives offset 2 and the
    // result 3. The arithmetic is unsigned because max - min can exceed the signed range.
    uint64_t span = static_cast<uint64_t>(max) - static_cast<uint64_t>(min) + 1;
    // The full 64-bit range has a span of 2^64, which wraps to 0: every word is in range.
    uint64_t offset = span == 0 ? r : r % span;
    return static_cast<int64_t>(static_cast<uint64_t>(min) + offset);
}

double Crypto::randomFloat() {
    // 53 random bits, exactly representable, scaled into [0, 1): 1.0 never comes out.
    return static_cast<double>(randomWord() >> 11) * 0x1p-53;
}

std::string Crypto::randomUUID() {
    std::vector<uint8_t> b = randomBytesRaw(16);
    // Sets the high half of byte 6 to 4, the version of a random UUID. The next line sets the top
    // two bits of byte 8 to 10, so its first digit is 8, 9, a or b.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the groups 8-4-4-4-12: 32 digits and 4 dashes
        // fill the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += HEX_DIGITS[b[i] >> 4];
        out += HEX_DIGITS[b[i] & 0xF];
    }
    return out;
}

bool Crypto::timingSafeEqual(const std::string& a, const std::string& b) {
    // Different lengths return at once, so the steady timing applies to strings of equal length.
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole string with no early exit. Being volatile, the
    // accumulator has to be read and written at each step, which keeps the compiler from
    // shortening the loop.
    volatile uint8_t accumulator = 0;
    for (size_t i = 0; i < a.size(); ++i)
        accumulator = static_cast<uint8_t>(accumulator | (static_cast<uint8_t>(a[i]) ^ static_cast<uint8_t>(b[i])));
    return accumulator == 0;
}

std::string Crypto::hexEncode(const std::string& bytes) {
    return ByteCodec::hexEncode(HEX_DIGITS, bytes);
}

std::string Crypto::hexDecode(const std::string& text) {
    // Two digits make one byte, so an odd length cannot be valid. It also keeps text[i + 1] inside
    // the string below.
    if (text.size() % 2 != 0)
        return "";
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hexDigitValue(text[i]);
        int low = hexDigitValue(text[i + 1]);
        // One bad digit discards the bytes decoded so far; callers get the whole value or an empty
        // string.
        if (high < 0 || low < 0)
            return "";
        out += static_cast<char>((high << 4) | low);
    }
    return out;
}

std::string Crypto::base64Encode(const std::string& bytes) {
    return ByteCodec::base64Encode(BASE64_CHARS, bytes);
}

// Unlike hexDecode, this keeps the bytes read before the first character outside the alphabet.
std::string Crypto::base64Decode(const std::string& text) {
    return ByteCodec::base64Decode(BASE64_CHARS, text);
}

} // namespace vesk::stdlib
