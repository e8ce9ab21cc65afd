#pragma once

#include <string>

namespace vesk::stdlib {

// Base64 and hexadecimal encoding over a caller's alphabet; the encoding and crypto units
// each keep their own alphabet and their own treatment of bad input when decoding.
class ByteCodec {
public:
    // RFC 4648 section 4 with padding; `alphabet` holds the 64 digit characters.
    static std::string base64Encode(const std::string& alphabet, const std::string& data);
    // Reads up to the first "=" or character outside the alphabet; a final group of 2 or 3
    // characters gives 1 or 2 bytes, a single leftover character nothing.
    static std::string base64Decode(const std::string& alphabet, const std::string& text);
    // Two digits from `digits` (16 characters) per byte, high nibble first.
    static std::string hexEncode(const char* digits, const std::string& data);
};

} // namespace vesk::stdlib
