/*
 * Converts between raw bytes and Base64 or hexadecimal text, with the digit characters supplied by
 * the caller. The functions keep no state, and bytes pass through unsigned char before they are
 * shifted or used as an index, since a negative char would index outside the tables. Decoding
 * reports no error: it returns what it had read when the input stopped making sense.
 */
#include "stdlib/text/ByteCodec.h"

#include <cstdint>

namespace vesk::stdlib {

std::string ByteCodec::base64Encode(const std::string& alphabet, const std::string& data) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        size_t rest = data.size() - i;
        // Three bytes are packed into 24 bits and cut into four 6-bit digits, with missing bytes
        // left as zero. A single byte 0xFF gives 0xFF0000, so digits 63 and 48 and then two "=".
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (rest > 1) n |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        if (rest > 2) n |= static_cast<unsigned char>(data[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest > 1 ? alphabet[(n >> 6) & 63] : '=';
        out += rest > 2 ? alphabet[n & 63] : '=';
    }
    return out;
}

std::string ByteCodec::base64Decode(const std::string& alphabet, const std::string& text) {
    // Reverse table from character to digit value; -1 marks characters outside the alphabet,
    // including "=".
    int8_t values[256];
    for (int8_t& v : values) v = -1;
    for (size_t i = 0; i < alphabet.size() && i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int value = values[static_cast<unsigned char>(ch)];
        if (value < 0)
            break;
        // Digits enter at the low end and a byte leaves as soon as 8 bits are waiting. After two
        // digits, 12 bits give one byte and 4 bits stay behind. Older bits shift out of the
        // unsigned buffer harmlessly.
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string ByteCodec::hexEncode(const char* digits, const std::string& data) {
    std::string out;
    out.reserve(data.size() * 2);
    for (char ch : data) {
        unsigned char c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

} // namespace vesk::stdlib
