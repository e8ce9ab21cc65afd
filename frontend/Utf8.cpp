/*
 * Checks and repairs UTF-8 one character at a time. The length function does all the decoding
 * rules, and the validator and the repairer both walk the text by its result, where 0 means that
 * no well-formed character starts at that byte.
 */
#include "frontend/Utf8.h"

namespace vesk {

namespace {
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
} // namespace

size_t utf8CharLength(std::string_view text, size_t at) {
    if (at >= text.size())
        return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80 would decode to U+D800, the first surrogate, so after ED the second byte must
        // stop at 9F.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The subtraction cannot wrap, since at is below the size here; a character cut off by the end
    // of the text counts as malformed.
    if (text.size() - at < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!isContinuation(byte(i)))
            return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        // ASCII runs are the common case: skip them a byte at a time without decoding.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        size_t length = utf8CharLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t length = utf8CharLength(text, at);
        if (length == 0) {
            result += REPLACEMENT;
            // Moves on by a single byte so that a good character right after a broken one is kept:
            // E2 82 41 becomes two replacement characters followed by "A".
            ++at;
            continue;
        }
        result.append(text, at, length);
        at += length;
    }
    return result;
}

} // namespace vesk
