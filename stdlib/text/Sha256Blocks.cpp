/*
 * Folds whole 64-byte blocks into an eight-word SHA-256 state, in place, by one of three routes.
 * Two CPU probes run once during static initialization, and compress picks the route from their
 * results. The SHA-extension route and the portable one take a block at a time, while the AVX2
 * route prepares the message words of two blocks together and then runs their rounds one block
 * after the other, because the second block starts from the state the first one left. Padding and
 * the initial state are the caller's job.
 */
#include "stdlib/text/Sha256Blocks.h"

#include <cpuid.h>
#include <immintrin.h>

namespace vesk::stdlib {

namespace {

// The 16-byte alignment is required: compressSha and scheduleTwo read four constants at a time
// with the aligned load, which faults on other addresses.
alignas(16) const uint32_t K256[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

// The mask keeps a rotation by 0 defined: the left shift becomes 0 instead of 32, which is
// undefined for a 32-bit value.
inline uint32_t rotr(uint32_t x, uint32_t n) { return (x >> n) | (x << ((32 - n) & 31)); }
// Reads byte by byte, so neither alignment nor the host's byte order matters: 01 02 03 04 gives
// 0x01020304.
inline uint32_t loadBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// All three features are needed: compressSha also uses the SSSE3 byte shuffle and align and the
// SSE4.1 blend. A CPU that lacks one of the queried CPUID leaves counts as having no support.
bool detectShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool ssse3 = c & (1u << 9);
    bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// Four rounds per step: the message words of the step plus their constants go through two
// sha256rnds2 instructions; the schedule for later steps comes from sha256msg1/msg2.
__attribute__((target("sha,sse4.1,ssse3"))) void compressSha(uint32_t state[8], const uint8_t* data,
                                                            size_t count) {
    // Reverses the bytes inside each 32-bit word, since message words are big-endian and the lanes
    // are little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // Variable names list the words from the highest lane to the lowest. sha256rnds2 wants a, b,
    // e, f in one register and c, d, g, h in the other, so the two halves of the state are
    // regrouped here and put back after the last block.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, data += 64) {
        __m128i savedAbef = abef;
        __m128i savedCdgh = cdgh;
        __m128i words[4];
#pragma GCC unroll 16
        for (int step = 0; step < 16; ++step) {
            // The four vectors form a ring of the last 16 message words, and each step from 4 on
            // overwrites the oldest. At step 4 that is w[0..3], replaced by w[16..19].
            __m128i& w = words[step % 4];
            if (step < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * step)), byteSwap);
            } else {
                __m128i mixed = _mm_sha256msg1_epu32(words[step % 4], words[(step + 1) % 4]);
                // The align picks w[t-7..t-4], which straddles two vectors: at step 4 it takes
                // w[9..12] out of w[8..11] and w[12..15].
                mixed = _mm_add_epi32(mixed, _mm_alignr_epi8(words[(step + 3) % 4], words[(step + 2) % 4], 4));
                w = _mm_sha256msg2_epu32(mixed, words[(step + 3) % 4]);
            }
            __m128i wk = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(K256 + 4 * step)));
            // Each instruction does two rounds with the low two words of wk and returns the new a,
            // b, e, f; the old a, b, e, f then serve as c, d, g, h. The two variables therefore
            // swap roles, and after the second call they are back in their own. The 0x0E shuffle
            // brings the upper two words down for rounds three and four.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
        }
        abef = _mm_add_epi32(abef, savedAbef);
        cdgh = _mm_add_epi32(cdgh, savedCdgh);
    }
    // Undoes the regrouping, so the state is stored as a to d and then e to h.
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// BMI2 is asked for as well because the round code is compiled for it. The AVX bit alone is not
// enough: the operating system must also preserve the wide registers across context switches.
bool detectAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool osSavesYmm = (c & (1u << 27)) && (c & (1u << 28)); // OSXSAVE and AVX
    if (!osSavesYmm) return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    // Reached only after the OSXSAVE bit was seen, since xgetbv is an illegal instruction without
    // it.
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 6u) != 6u) return false; // the OS keeps both XMM and YMM state
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    bool avx2 = b & (1u << 5);
    bool bmi2 = b & (1u << 8);
    return avx2 && bmi2;
}

// Rotations and sigmas on eight 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i rotrLanes(__m256i x, int n) {
    return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - n));
}
__attribute__((target("avx2"))) inline __m256i smallSigma0(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotrLanes(x, 7), rotrLanes(x, 18)), _mm256_srli_epi32(x, 3));
}
__attribute__((target("avx2"))) inline __m256i smallSigma1(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotrLanes(x, 17), rotrLanes(x, 19)), _mm256_srli_epi32(x, 10));
}

// The message schedule of two blocks at once, one per 128-bit half, four words per step; the
// result is each word plus its round constant, block `first` in columns 0-3 of a row and the
// other in columns 4-7. A lone last block is scheduled beside itself.
__attribute__((target("avx2"))) void scheduleTwo(const uint8_t* first, const uint8_t* second,
                                                 uint32_t wk[16][8]) {
    const __m256i byteSwap = _mm256_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL,
                                               0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // Selects the low two words of each 128-bit half.
    const __m256i lowPair = _mm256_set_epi32(0, 0, -1, -1, 0, 0, -1, -1);
    __m256i x[4];
    for (int g = 0; g < 4; ++g) {
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * g));
        __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * g));
        x[g] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), byteSwap);
    }
#pragma GCC unroll 16
    for (int step = 0; step < 16; ++step) {
        // A reference into the ring: the new words replace the oldest four, which the computation
        // below still reads through the copy x0.
        __m256i& w = x[step % 4];
        if (step >= 4) {
            // w[t..t+3] = w[t-16..] + s0(w[t-15..]) + w[t-7..] + s1(w[t-2..]); the last two
            // words of s1 need the first two words of this very step.
            __m256i x0 = x[step % 4], x1 = x[(step + 1) % 4], x2 = x[(step + 2) % 4], x3 = x[(step + 3) % 4];
            // The align works within each 128-bit half, so the two blocks never mix. At step 4 it
            // gives w[1..4] for each block.
            __m256i sum = _mm256_add_epi32(x0, smallSigma0(_mm256_alignr_epi8(x1, x0, 4)));
            sum = _mm256_add_epi32(sum, _mm256_alignr_epi8(x3, x2, 4));
            __m256i last = _mm256_shuffle_epi32(x3, 0xEE); // w[t-2], w[t-1], w[t-2], w[t-1]
            sum = _mm256_add_epi32(sum, _mm256_and_si256(smallSigma1(last), lowPair));
            // At step 4 the first two lanes of sum are already the finished w[16] and w[17]; their
            // sigma completes w[18] and w[19], and the inverted mask leaves the finished pair
            // alone.
            __m256i made = _mm256_shuffle_epi32(sum, 0x44); // w[t], w[t+1], w[t], w[t+1]
            sum = _mm256_add_epi32(sum, _mm256_andnot_si256(lowPair, smallSigma1(made)));
            w = sum;
        }
        // Both blocks use the same round constants, so four of them are copied into both halves.
        __m256i k = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(K256 + 4 * step)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(wk[step]), _mm256_add_epi32(w, k));
    }
}

// The 64 rounds over a schedule that already holds each word plus its constant; `column` picks
// the block of the pair.
__attribute__((target("avx2,bmi2"))) inline void roundsScheduled(uint32_t state[8], const uint32_t wk[16][8],
                                                                   int column) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)), and this round's b ^ c is the last round's a ^ b;
    // Ch's two halves share no bits, so they are added rather than combined.
    uint32_t bc = b ^ c;
#pragma GCC unroll 64
    for (int t = 0; t < 64; ++t) {
        // Row t / 4 holds four rounds: for round 5 of the second block, column is 4 and the word
        // is wk[1][5].
        uint32_t t1 = h + wk[t / 4][column + t % 4] + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + (e & f) + (~e & g);
        uint32_t ab = a ^ b;
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + (b ^ (ab & bc));
        bc = ab;
        // The order matters: each variable is copied on before it is overwritten, and e takes the
        // old d before d changes.
        h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

__attribute__((target("avx2,bmi2"))) void compressAvx2(uint32_t state[8], const uint8_t* data, size_t count) {
    // Each row is 32 bytes, so aligning the array aligns every row for the aligned store in
    // scheduleTwo.
    alignas(32) uint32_t wk[16][8];
    for (; count >= 2; count -= 2, data += 128) {
        // Five blocks take two passes here and leave one for the branch below.
        scheduleTwo(data, data + 64, wk);
        roundsScheduled(state, wk, 0);
        roundsScheduled(state, wk, 4);
    }
    if (count == 1) {
        // The block is passed twice because scheduleTwo always reads two, and data + 64 would lie
        // past the input. Only column 0 is then run, so the block counts once.
        scheduleTwo(data, data, wk);
        roundsScheduled(state, wk, 0);
    }
}

// Before these initializers run both flags read as false, so a call from another file's static
// initializer takes the portable route and still gets the same result.
const bool HAS_SHA_EXTENSIONS = detectShaExtensions();
const bool HAS_AVX2 = detectAvx2();

} // namespace

bool Sha256Blocks::hardwareAvailable() { return HAS_SHA_EXTENSIONS; }

bool Sha256Blocks::vectorScheduleAvailable() { return HAS_AVX2; }

// Blocks may lie at any address, as every route loads them unaligned. A count of 0 leaves the
// state unchanged.
void Sha256Blocks::compress(uint32_t state[8], const uint8_t* blocks, size_t count) {
    if (HAS_SHA_EXTENSIONS) compressSha(state, blocks, count);
    else if (HAS_AVX2) compressAvx2(state, blocks, count);
    else compressPortable(state, blocks, count);
}

// Skips the choice made in compress, so the AVX2 route can be run even where the SHA extensions
// would win. It does not test the CPU itself.
void Sha256Blocks::compressVectorSchedule(uint32_t state[8], const uint8_t* blocks, size_t count) {
    compressAvx2(state, blocks, count);
}

void Sha256Blocks::compressPortable(uint32_t state[8], const uint8_t* data, size_t count) {
    for (; count > 0; --count, data += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t) w[t] = loadBE32(data + 4 * t);
        // Unsigned addition wraps modulo 2^32, as the algorithm requires. The first word made is
        // w[16], from w[0], w[1], w[9] and w[14].
        for (int t = 16; t < 64; ++t) {
            uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K256[t] + w[t];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        // The state from before the block is added to the result of the rounds, and the sum is the
        // input of the next block.
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    }
}

} // namespace vesk::stdlib
