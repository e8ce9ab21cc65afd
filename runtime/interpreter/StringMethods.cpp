#include "runtime/interpreter/StringMethods.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vesk {

namespace {

constexpr uint64_t EACH_BYTE = 0x0101010101010101;
constexpr uint64_t HIGH_BITS = 0x8080808080808080;

// The case bit (0x20) of every byte of `word` that lies in [first, last]: eight bytes at once.
// Each byte's low seven bits plus an offset set its high bit exactly when it reaches a bound,
// with no carry into the next byte; bytes with their own high bit set are no ASCII letter.
inline uint64_t caseBits(uint64_t word, unsigned char first, unsigned char last) {
    uint64_t low = word & ~HIGH_BITS;
    uint64_t reachesFirst = low + (0x80 - first) * EACH_BYTE;
    uint64_t pastLast = low + (0x80 - last - 1) * EACH_BYTE;
    return (reachesFirst & ~pastLast & ~word & HIGH_BITS) >> 2;
}

// Copies `text` to `out` with the case bit of the letters in [first, last] flipped.
void flipCaseInto(char* out, std::string_view text, unsigned char first, unsigned char last) {
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        word ^= caseBits(word, first, last);
        std::memcpy(out + i, &word, 8);
    }
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out[i] = char(c >= first && c <= last ? c ^ 0x20 : c);
    }
}

// The high bit of each byte of `word` that equals the byte repeated in `pattern`, exactly.
inline uint64_t equalBytes(uint64_t word, uint64_t pattern) {
    uint64_t differs = word ^ pattern;
    return ~(((differs & ~HIGH_BITS) + ~HIGH_BITS) | differs) & HIGH_BITS;
}

// How many bytes of `text` equal `byte`, eight at a time.
size_t countByte(std::string_view text, char byte) {
    uint64_t pattern = uint64_t(uint8_t(byte)) * EACH_BYTE;
    size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        count += size_t(((equalBytes(word, pattern) >> 7) * EACH_BYTE) >> 56);
    }
    for (; i < text.size(); ++i) count += text[i] == byte;
    return count;
}

// Blank for trim: a space, tab, line feed or carriage return (bits 32, 9, 10 and 13).
inline bool isBlank(char c) {
    constexpr uint64_t BLANKS = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\n') | (uint64_t(1) << '\r');
    return static_cast<unsigned char>(c) <= ' ' && (BLANKS >> static_cast<unsigned char>(c)) & 1;
}

} // namespace

size_t StringMethods::find(std::string_view text, std::string_view needle, size_t from) {
    if (from >= text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    // A one-byte needle (the usual separator) is a plain byte search: a loop over a short
    // text (a word), memchr over a longer one.
    if (needle.size() == 1) {
        if (text.size() - from <= SHORT_SCAN) {
            for (size_t i = from; i < text.size(); ++i)
                if (text[i] == needle[0]) return i;
            return std::string_view::npos;
        }
        const void* hit = std::memchr(text.data() + from, needle[0], text.size() - from);
        return hit ? size_t(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
    }
    return text.find(needle, from);
}

std::string_view StringMethods::substring(std::string_view text, int64_t start, int64_t count) {
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (uint64_t(start) >= text.size()) return {};
    return text.substr(size_t(start), size_t(count));
}

size_t StringMethods::findByteAll(std::string_view text, char byte, size_t from, size_t* found, size_t limit) {
    const char* data = text.data();
    size_t size = text.size();
    size_t count = 0;
    if (from >= size) return 0;
    size_t i = from;
#ifdef __SSE2__
    // Sixteen bytes compared at once; each hit is a set bit of the mask.
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; i + 16 <= size; i += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        while (hits) {
            if (count == limit) return limit + 1;
            found[count++] = i + size_t(__builtin_ctz(hits));
            hits &= hits - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] != byte) continue;
        if (count == limit) return limit + 1;
        found[count++] = i;
    }
    return count;
}

size_t StringMethods::findAll(std::string_view text, std::string_view needle, size_t first, size_t* found,
                              size_t limit) {
    if (needle.size() == 1) return findByteAll(text, needle[0], first, found, limit);
    size_t count = 0;
    for (size_t at = first; at != std::string_view::npos; at = find(text, needle, at + needle.size())) {
        if (count == limit) return limit + 1;
        found[count++] = at;
    }
    return count;
}

void StringMethods::replaceAtInto(char* out, std::string_view text, size_t fromSize, std::string_view to,
                                  const size_t* found, size_t hits) {
    size_t position = 0;
    for (size_t i = 0; i < hits; ++i) {
        std::memcpy(out, text.data() + position, found[i] - position);
        out += found[i] - position;
        if (!to.empty()) std::memcpy(out, to.data(), to.size());
        out += to.size();
        position = found[i] + fromSize;
    }
    if (position < text.size()) std::memcpy(out, text.data() + position, text.size() - position);
}

size_t StringMethods::replacedLength(std::string_view text, std::string_view from, std::string_view to) {
    size_t length = text.size();
    for (size_t found = find(text, from); found != std::string_view::npos; found = find(text, from, found + from.size()))
        length = length - from.size() + to.size();
    return length;
}

void StringMethods::replaceInto(char* out, std::string_view text, std::string_view from, std::string_view to) {
    size_t position = 0;
    for (size_t found = find(text, from); found != std::string_view::npos; found = find(text, from, position)) {
        std::memcpy(out, text.data() + position, found - position);
        out += found - position;
        if (!to.empty()) std::memcpy(out, to.data(), to.size());
        out += to.size();
        position = found + from.size();
    }
    if (position < text.size()) std::memcpy(out, text.data() + position, text.size() - position);
}

void StringMethods::swapBytesInto(char* out, std::string_view text, size_t first, char from, char to) {
    std::memcpy(out, text.data(), text.size());
    for (size_t i = first; i < text.size(); ++i)
        if (out[i] == from) out[i] = to;
}

size_t StringMethods::pieceCount(std::string_view text, std::string_view separator) {
    if (separator.empty()) return text.size();
    if (separator.size() == 1) return countByte(text, separator[0]) + 1;
    size_t count = 1;
    for (size_t found = find(text, separator); found != std::string_view::npos;
         found = find(text, separator, found + separator.size()))
        ++count;
    return count;
}

std::string_view StringMethods::trim(std::string_view text) {
    // A byte at a time from each end: most texts have a blank or two there, and a set search
    // per byte costs more than the test.
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}


void StringMethods::upperInto(char* out, std::string_view text) {
    flipCaseInto(out, text, 'a', 'z');
}

void StringMethods::lowerInto(char* out, std::string_view text) {
    flipCaseInto(out, text, 'A', 'Z');
}

} // namespace vesk
