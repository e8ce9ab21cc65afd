/*
 * Computes four message digests in one pass over an in-memory byte string. Each digest method sets
 * its starting state words, then hands the message to a shared block feeder together with a lambda
 * that folds blocks into that state. The feeder passes the whole blocks in input order and the
 * padded tail last, which matters because each block starts from the state its predecessor left.
 * Once the feeder returns, the method serialises the state into raw bytes. No state outlives a
 * call.
 */
#include "stdlib/text/Digest.h"

#include "stdlib/text/Sha256Blocks.h"

#include <cstddef>
#include <cstdint>

namespace vesk::stdlib {

namespace {

// Round constants of FIPS 180-4 (4.2.3) and the sine table T of RFC 1321.
const uint64_t K512[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};
// Step i of MD5 adds entry i, so the order of the table is part of the algorithm.
const uint32_t K_MD5[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

// Left rotation for each MD5 step, a cycle of four counts for each group of sixteen steps. Every
// count lies between 4 and 23, within what rotl32 accepts.
const uint32_t S_MD5[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// The mask keeps a rotation by 0 defined: 32 - 0 would shift a 32-bit value by its full width,
// while 32 & 31 shifts by 0 and yields x. Counts must stay below 32.
inline uint32_t rotl32(uint32_t x, uint32_t n) { return (x << n) | (x >> ((32 - n) & 31)); }
// The 64-bit counterpart for SHA-512, with the same masking and counts below 64.
inline uint64_t rotr64(uint64_t x, uint64_t n) { return (x >> n) | (x << ((64 - n) & 63)); }

// Each byte is widened before its shift, since a plain uint8_t would promote to signed int and a
// high byte shifted by 24 could overflow it. Bytes 01 02 03 04 give 0x01020304 on any host.
inline uint32_t loadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// The reverse byte order, for MD5: bytes 01 02 03 04 give 0x04030201.
inline uint32_t loadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t loadBE64(const uint8_t* p) { return (uint64_t(loadBE32(p)) << 32) | loadBE32(p + 4); }

// Appends the most significant byte first, so 0x67452301 becomes 67 45 23 01 whatever the host's
// byte order.
void storeBE32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void storeBE64(std::string& out, uint64_t v) {
    for (int i = 7; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Feeds the whole blocks of the message straight from the input, then the padded tail: 0x80,
// zeros, and the bit length (little-endian for MD5, big-endian otherwise; 128 bits for SHA-512).
// `compress(blocks, count)` takes runs of whole blocks.
template <size_t BlockSize, typename Compress>
void forEachBlocks(const std::string& data, bool littleEndianLength, Compress compress) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // Integer division rounds down to a block boundary: 150 bytes with 64-byte blocks give 128
    // here and leave a rest of 22.
    size_t whole = data.size() / BlockSize * BlockSize;
    if (whole > 0) compress(bytes, whole / BlockSize);
    // Two blocks always suffice, because the rest is shorter than one block. The zero fill
    // matters: it supplies the padding zeros and, for SHA-512, the upper 8 bytes of the 16-byte
    // length field, which are not written below.
    uint8_t tail[2 * BlockSize] = {};
    size_t rest = data.size() - whole;
    for (size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    size_t lengthField = BlockSize == 128 ? 16 : 8;
    // The marker byte and length field must fit behind the rest. With 64-byte blocks a rest of 55
    // just fits (55 + 1 + 8 = 64), while 56 needs a second block; with 128-byte blocks the limit
    // is 111.
    size_t tailSize = rest + 1 + lengthField <= BlockSize ? BlockSize : 2 * BlockSize;
    uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
    // Takes the length bytes from least to most significant. For "abc" the length is 24 bits, so
    // 0x18 lands in tail[56] for MD5 and in tail[63] for the big-endian digests.
    for (size_t i = 0; i < 8; ++i) {
        uint8_t b = static_cast<uint8_t>(bitLength >> (8 * i));
        if (littleEndianLength) tail[tailSize - 8 + i] = b;
        else tail[tailSize - 1 - i] = b;
    }
    // Runs for every message, even an empty one, whose only block is 0x80, zeros and a zero
    // length.
    compress(tail, tailSize / BlockSize);
}

// The same, one block at a time.
template <size_t BlockSize, typename Compress>
void forEachBlock(const std::string& data, bool littleEndianLength, Compress compress) {
    // Holding the callback by reference is sound because forEachBlocks finishes all its calls
    // before it returns.
    forEachBlocks<BlockSize>(data, littleEndianLength, [&compress](const uint8_t* blocks, size_t count) {
        for (size_t i = 0; i < count; ++i) compress(blocks + i * BlockSize);
    });
}

} // namespace

// Returns 16 bytes. MD5 is the one digest here that is little-endian throughout: in the message
// words, the length field and the output.
std::string Digest::md5(const std::string& data) {
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    forEachBlock<64>(data, true, [&state](const uint8_t* block) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = loadLE32(block + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        // Each group of sixteen steps has its own mixing function and its own order g of the
        // message words, visiting every word once. Step 16 reads word (5 * 16 + 1) % 16 = 1 and
        // step 17 reads word 6.
        for (uint32_t i = 0; i < 64; ++i) {
            uint32_t f, g;
            if (i < 16) { f = (b & c) | (~b & d); g = i; }
            else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
            else { f = c ^ (b | ~d); g = (7 * i) % 16; }
            // The old d is saved first because it becomes the new a, yet a is still needed for the
            // sum that updates b.
            uint32_t next = d;
            d = c;
            c = b;
            b = b + rotl32(a + f + K_MD5[i] + m[g], S_MD5[i]);
            a = next;
        }
        // Adding the result to the previous state, modulo 2^32, chains this block to those before
        // it.
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    });
    std::string out;
    // Low byte first, the opposite of storeBE32: a word 0x67452301 is written as 01 23 45 67.
    for (uint32_t word : state)
        for (int i = 0; i < 4; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
    return out;
}

// Returns 20 bytes, using the same padding as SHA-256 but a five-word state.
std::string Digest::sha1(const std::string& data) {
    uint32_t state[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
    forEachBlock<64>(data, false, [&state](const uint8_t* block) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) w[t] = loadBE32(block + 4 * t);
        // Expands 16 message words to 80. Each new word reads back as far as w[t - 16], so the
        // loop must run upwards after the first sixteen are loaded.
        for (int t = 16; t < 80; ++t) w[t] = rotl32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) { f = (b & c) ^ (~b & d); k = 0x5a827999u; }
            else if (t < 40) { f = b ^ c ^ d; k = 0x6ed9eba1u; }
            else if (t < 60) { f = (b & c) ^ (b & d) ^ (c & d); k = 0x8f1bbcdcu; }
            else { f = b ^ c ^ d; k = 0xca62c1d6u; }
            uint32_t temp = rotl32(a, 5) + f + e + k + w[t];
            // Shifts the working variables from e down to a, so each is read before it is
            // overwritten. temp is computed beforehand because it needs the old values of all
            // five.
            e = d; d = c; c = rotl32(b, 30); b = a; a = temp;
        }
        state[0] += a; state[1] += b; state[2] += c; state[3] += d; state[4] += e;
    });
    std::string out;
    for (uint32_t word : state) storeBE32(out, word);
    return out;
}

// Returns 32 bytes. The compression itself lives in Sha256Blocks, which updates the state in
// place.
std::string Digest::sha256(const std::string& data) {
    uint32_t state[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                         0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    // Uses the multi-block feeder so that all whole blocks reach the compressor in a single call,
    // followed by one call for the tail.
    forEachBlocks<64>(data, false,
                      [&state](const uint8_t* blocks, size_t count) { Sha256Blocks::compress(state, blocks, count); });
    std::string out;
    for (uint32_t word : state) storeBE32(out, word);
    return out;
}

// Returns 64 bytes. It works on 64-bit words, 128-byte blocks and 80 rounds, so its padding
// reserves 16 bytes for the length.
std::string Digest::sha512(const std::string& data) {
    uint64_t state[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                         0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                         0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
    forEachBlock<128>(data, false, [&state](const uint8_t* block) {
        uint64_t w[80];
        for (int t = 0; t < 16; ++t) w[t] = loadBE64(block + 8 * t);
        // Fills w[16] to w[79] from earlier entries; the sums wrap modulo 2^64, as the algorithm
        // requires.
        for (int t = 16; t < 80; ++t) {
            uint64_t s0 = rotr64(w[t - 15], 1) ^ rotr64(w[t - 15], 8) ^ (w[t - 15] >> 7);
            uint64_t s1 = rotr64(w[t - 2], 19) ^ rotr64(w[t - 2], 61) ^ (w[t - 2] >> 6);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 80; ++t) {
            uint64_t S1 = rotr64(e, 14) ^ rotr64(e, 18) ^ rotr64(e, 41);
            uint64_t ch = (e & f) ^ (~e & g);
            uint64_t t1 = h + S1 + ch + K512[t] + w[t];
            uint64_t S0 = rotr64(a, 28) ^ rotr64(a, 34) ^ rotr64(a, 39);
            uint64_t maj = (a & b) ^ (a & c) ^ (b & c);
            uint64_t t2 = S0 + maj;
            // The order is essential: e takes the old d before d is replaced, and a is set last,
            // after b has taken its old value. t1 and t2 already hold everything needed from the
            // old variables.
            h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    });
    std::string out;
    for (uint64_t word : state) storeBE64(out, word);
    return out;
}

} // namespace vesk::stdlib
