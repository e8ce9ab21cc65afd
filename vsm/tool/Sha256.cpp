/*
 * Computes SHA-256 digests piece by piece. The update calls hand whole 64-byte blocks to
 * transformBlocks and keep the unfinished tail in the buffer; finalize pads that tail, compresses
 * it and writes the state as hex. transformBlocks chooses between the SHA instructions and the
 * portable transform, and both must leave the same state for the same blocks. finalize does not
 * reset the object, so each message needs a fresh Sha256, as the static hash functions make.
 */
#include "vsm/tool/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <cpuid.h>
#include <immintrin.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace vsm {

namespace {

const uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n from 1 to 31: with n at 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Reads the SSSE3 and SSE4.1 bits from CPUID leaf 1 and the SHA bit from leaf 7. shaNiBlocks is
// compiled for all three, so one missing bit, or a leaf the CPU does not offer, selects the
// portable path.
bool cpuHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// Four rounds at a time with the SHA extensions; the state is kept as the
// ABEF and CDGH halves that the instructions work on.
__attribute__((target("sha,sse4.1,ssse3"))) void shaNiBlocks(uint32_t* state, const uint8_t* data,
                                                             uint64_t blocks) {
    // Reverses the bytes inside each 32-bit lane: SHA-256 reads its message words big-endian,
    // while x86 loads them little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // Regroups the state from a..d and e..h in memory into the two halves the round instructions
    // expect. This is done once per call rather than once per block, and the shuffles after the
    // loop undo it.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        // Each block's result is added to the state it started from, so both halves are kept until
        // the rounds are done.
        __m128i savedAbef = state0, savedCdgh = state1;
        __m128i words[4];
        for (int i = 0; i < 4; ++i)
            words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        // Sixteen groups of four rounds make the 64. The words array is a ring of the latest
        // sixteen schedule words: slot group % 4 is used by this group and then overwritten with
        // the words needed four groups later.
        for (int group = 0; group < 16; ++group) {
            __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&ROUND_CONSTANTS[4 * group]));
            __m128i wk = _mm_add_epi32(words[group % 4], k);
            // Each instruction does two rounds with the low two words of wk, so the 0x0E shuffle
            // brings the upper two down for the second. The halves trade roles after each pair of
            // rounds, and two trades leave them in place for the next group.
            state1 = _mm_sha256rnds2_epu32(state1, state0, wk);
            state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(wk, 0x0E));
            // Groups 0 to 11 produce w[16] to w[63]; group 0, for example, makes w[16..19] for
            // group 4. The last four groups only use up what is there.
            if (group < 12) {
                __m128i next = _mm_sha256msg1_epu32(words[group % 4], words[(group + 1) % 4]);
                // Supplies the w[i - 7] terms, which straddle two slots. For group 0 the shift by
                // 4 bytes picks w[9..12] out of w[8..11] and w[12..15]. It must be added before
                // the msg2 step, which completes the words.
                next = _mm_add_epi32(next, _mm_alignr_epi8(words[(group + 3) % 4], words[(group + 2) % 4], 4));
                words[group % 4] = _mm_sha256msg2_epu32(next, words[(group + 3) % 4]);
            }
        }
        state0 = _mm_add_epi32(state0, savedAbef);
        state1 = _mm_add_epi32(state1, savedCdgh);
    }
    // Puts the halves back into a..h order, so that finalize and the portable path can read the
    // state as plain words.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

// Set during static initialization, so the CPU is asked once. A hash made earlier, from another
// file's initializer, would still see false and take the portable path, with the same digest.
const bool USE_SHA_INSTRUCTIONS = cpuHasShaInstructions();

}  // namespace

Sha256::Sha256()
    : state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::transform(const uint8_t* block) {
    uint32_t w[64];
    // Joins four bytes big-endian whatever the host's byte order: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) | (uint32_t(block[4 * i + 2]) << 8) |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // This sum and those in the rounds are meant to wrap modulo 2^32, which uint32_t
        // arithmetic guarantees.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each value is copied before it is overwritten;
        // t1 and t2 were taken from the old values first.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The data may have any alignment, since one path uses unaligned loads and the other reads single
// bytes. That lets update pass the caller's memory straight in.
void Sha256::transformBlocks(const uint8_t* data, uint64_t blocks) {
    if (USE_SHA_INSTRUCTIONS) {
        shaNiBlocks(state, data, blocks);
        return;
    }
    for (uint64_t i = 0; i < blocks; ++i) transform(data + 64 * i);
}

// Between calls bufferLength stays below 64 and bitCount covers only compressed blocks, not the
// buffered tail. With 10 bytes buffered, an update of 100 takes 54 to complete a block, finds no
// further whole block and buffers the remaining 46.
void Sha256::update(const uint8_t* data, uint64_t length) {
    // Also keeps a null pointer, which an empty vector may give, away from the copying below.
    if (length == 0) return;
    // Fill a partial block first, then compress whole blocks straight from the input.
    if (bufferLength > 0) {
        uint64_t take = std::min<uint64_t>(64 - bufferLength, length);
        std::memcpy(buffer + bufferLength, data, take);
        bufferLength += take;
        data += take;
        length -= take;
        if (bufferLength < 64) return;
        transformBlocks(buffer, 1);
        bitCount += 512;
        bufferLength = 0;
    }
    uint64_t blocks = length / 64;
    transformBlocks(data, blocks);
    bitCount += 512 * blocks;
    data += 64 * blocks;
    length -= 64 * blocks;
    if (length > 0) std::memcpy(buffer, data, length);
    bufferLength = length;
}

void Sha256::update(const std::string& bytes) {
    update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Sha256::finalize() {
    // Adds the tail that update left uncounted. This must come before the 0x80 byte goes in,
    // because the recorded length covers the message without its padding.
    bitCount += 8 * bufferLength;
    buffer[bufferLength++] = 0x80;
    // The last 8 bytes of the final block hold the length. With 55 bytes buffered, the 0x80 makes
    // 56 and one block is enough; with 56 it makes 57, so this block is zero-filled and
    // compressed, and the length goes into another one.
    if (bufferLength > 56) {
        std::memset(buffer + bufferLength, 0, 64 - bufferLength);
        transformBlocks(buffer, 1);
        bufferLength = 0;
    }
    std::memset(buffer + bufferLength, 0, 56 - bufferLength);
    // Writes the bit count big-endian, the top byte first at position 56.
    for (int i = 0; i < 8; ++i) buffer[56 + i] = static_cast<uint8_t>(bitCount >> (56 - 8 * i));
    transformBlocks(buffer, 1);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (uint32_t word : state)
        for (int shift = 28; shift >= 0; shift -= 4) text += digits[(word >> shift) & 0xf];
    return text;
}

std::string Sha256::hash(const std::string& bytes) {
    Sha256 sha;
    sha.update(bytes);
    return sha.finalize();
}

std::string Sha256::hash(const std::vector<uint8_t>& bytes) {
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    return sha.finalize();
}

// A failed open or read gives an empty string, which cannot be confused with the digest of an
// empty file, since that still has 64 digits. Memory use stays at one chunk whatever the file
// size.
std::string Sha256::hashFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    Sha256 sha;
    // Large reads keep the system-call count low on big archives; the buffer
    // is left unfilled, since hashing many small files would otherwise spend
    // its time clearing it.
    constexpr size_t CHUNK_BYTES = 1 << 20;
    auto chunk = std::make_unique_for_overwrite<uint8_t[]>(CHUNK_BYTES);
    for (;;) {
        ssize_t got = ::read(fd, chunk.get(), CHUNK_BYTES);
        // A signal arrived before anything was read, so the call is repeated. A short read needs
        // no special care, as update takes pieces of any length.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return "";
        }
        if (got == 0) break;
        sha.update(chunk.get(), static_cast<uint64_t>(got));
    }
    ::close(fd);
    return sha.finalize();
}

}  // namespace vsm
