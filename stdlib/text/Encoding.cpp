/*
 * Converts text and bytes between common representations: JSON, Base64, hexadecimal, URL and HTML
 * escapes, fixed-width integers, a checksum and a letter rotation. JSON, Base64 and hexadecimal
 * encoding are delegated to helper classes, while the other conversions walk the bytes here.
 * Strings serve as plain byte containers, so nothing checks that they hold valid UTF-8. The
 * methods share only constant tables, so calls are independent of each other.
 */
#include "stdlib/text/Encoding.h"

#include <cstdlib>
#include <exception>

#include "stdlib/text/ByteCodec.h"
#include "stdlib/text/JsonParser.h"
#include "stdlib/text/JsonWriter.h"

namespace vesk::stdlib {

namespace {

// A character's position is its 6-bit value. The URL variants differ only at positions 62 and 63.
const std::string BASE64_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0; // a bad digit reads as 0
}

// Takes an unsigned char so that bytes from 128 up fall outside every range and get escaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

JsonValue Encoding::jsonParse(const std::string& text, std::string* error) {
    JsonTreeBuilder builder;
    return jsonRead(text, builder, error, JsonValue());
}

std::string Encoding::jsonStringify(const JsonValue& value, int indent) {
    return JsonWriter::write(value, indent);
}

std::string Encoding::base64Encode(const std::string& data) {
    return ByteCodec::base64Encode(BASE64_CHARS, data);
}

std::string Encoding::base64Decode(const std::string& text) {
    return ByteCodec::base64Decode(BASE64_CHARS, text);
}

// Encodes with the standard alphabet, then swaps the two characters that are special in URLs and
// drops the padding. Bytes FB FF give "+/8=" and so "-_8".
std::string Encoding::base64UrlEncode(const std::string& data) {
    std::string standard = base64Encode(data);
    std::string out;
    out.reserve(standard.size());
    for (char c : standard) {
        if (c == '+') out += '-';
        else if (c == '/') out += '_';
        else if (c != '=') out += c;
    }
    return out;
}

std::string Encoding::base64UrlDecode(const std::string& text) {
    std::string standard = text;
    for (char& c : standard) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    // Restores the padding that base64UrlEncode drops: "YQ" becomes "YQ==" before decoding.
    if (!standard.empty())
        while (standard.size() % 4 != 0) standard += '=';
    return base64Decode(standard);
}

std::string Encoding::hexEncode(const std::string& data) {
    static const char hexChars[] = "0123456789abcdef";
    return ByteCodec::hexEncode(hexChars, data);
}

// Reads digits in pairs and ignores an odd last one, so "4a6" gives the single byte 0x4a. Writing
// the bound as i + 1 avoids the wrap that size() - 1 would suffer on empty text.
std::string Encoding::hexDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>((hexNibble(text[i]) << 4) | hexNibble(text[i + 1]));
    return out;
}

std::string Encoding::urlEncode(const std::string& text) {
    static const char upperHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Without this conversion a negative char would index outside upperHex below.
        unsigned char c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += upperHex[c >> 4];
            out += upperHex[c & 0xF];
        }
    }
    return out;
}

// Undoes urlEncode and also reads "+" as a space, as in form data. The round trip still holds,
// since urlEncode writes a space as %20 and a plus as %2B.
std::string Encoding::urlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A "%" with fewer than two characters after it is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            char digits[3] = {text[i + 1], text[i + 2], '\0'};
            long value = std::strtol(digits, nullptr, 16);
            out += static_cast<char>(value & 0xFF);
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Looks at each input character once, so the ampersands it emits are not escaped again.
std::string Encoding::htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 10);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Encoding::htmlUnescape(const std::string& text) {
    // Each length must equal that of its entity text, or the comparison below can never match.
    static const struct { const char* entity; size_t length; char character; } entities[] = {
        {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&#39;", 5, '\''},
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            bool replaced = false;
            for (const auto& e : entities) {
                // compare clamps the range at the end of the text, so a cut-off "&am" simply fails
                // to match.
                if (text.compare(i, e.length, e.entity) == 0) {
                    out += e.character;
                    // Skipping the whole entity keeps its output from being decoded again:
                    // "&amp;lt;" becomes "&lt;", not "<".
                    i += e.length;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        // An unrecognised entity loses nothing: its "&" is copied here and the scan goes on with
        // the next character.
        out += text[i++];
    }
    return out;
}

std::vector<uint8_t> Encoding::utf8Encode(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Encoding::utf8Decode(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Clears the top bit of each byte instead of rejecting it, so 0xE9 becomes 0x69 and cannot be
// recovered.
std::vector<uint8_t> Encoding::asciiEncode(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<uint8_t>(c) & 0x7F);
    return out;
}

std::string Encoding::asciiDecode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes)
        out += static_cast<char>(b & 0x7F);
    return out;
}

// Shifts an unsigned copy, which keeps negative values well defined: -2 gives FE FF FF FF.
std::string Encoding::packInt32LE(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Input under 4 bytes yields 0, the same result as a packed zero, so callers must check the length
// to tell them apart. Bytes after the fourth are ignored.
int32_t Encoding::unpackInt32LE(const std::string& data) {
    if (data.size() < 4)
        return 0;
    uint32_t v = 0;
    // Starts from the last byte, so that byte 0 ends up lowest.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(data[i]);
    return static_cast<int32_t>(v);
}

// Most significant byte first: 1 gives 00 00 00 01.
std::string Encoding::packInt32BE(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
    return out;
}

int32_t Encoding::unpackInt32BE(const std::string& data) {
    if (data.size() < 4)
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(data[i]);
    return static_cast<int32_t>(v);
}

// The CRC-32 used by zip and PNG, computed bit by bit without a table. "123456789" gives
// 0xCBF43926 and empty text gives 0.
uint32_t Encoding::crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        // Subtracting the low bit from 0 makes a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out is 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Applying it twice restores the text, as 13 + 13 = 26: "a" becomes "n" and "n" wraps to "a".
// Other characters stay unchanged.
std::string Encoding::rot13(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    return out;
}

} // namespace vesk::stdlib
