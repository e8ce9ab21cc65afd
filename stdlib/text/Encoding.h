#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "stdlib/text/JsonReader.h"
#include "stdlib/text/JsonValue.h"

namespace vesk::stdlib {

// Byte-string codecs and the JSON reader and writer. Every operation is a pure function;
// malformed input is absorbed, never rejected.
class Encoding {
public:
    static JsonValue jsonParse(const std::string& text, std::string* error);
    // The same reading with a JsonReader builder of the caller's (script values, for example):
    // the value, or `onError` with the message after a failure.
    template <typename Builder>
    static typename Builder::Value jsonRead(const std::string& text, Builder& builder, std::string* error,
                                            typename Builder::Value onError);
    static std::string jsonStringify(const JsonValue& value, int indent);

    static std::string base64Encode(const std::string& data);
    static std::string base64Decode(const std::string& text);
    static std::string base64UrlEncode(const std::string& data);
    static std::string base64UrlDecode(const std::string& text);
    static std::string hexEncode(const std::string& data);
    static std::string hexDecode(const std::string& text);
    static std::string urlEncode(const std::string& text);
    static std::string urlDecode(const std::string& text);
    static std::string htmlEscape(const std::string& text);
    static std::string htmlUnescape(const std::string& text);
    static std::vector<uint8_t> utf8Encode(const std::string& text);
    static std::string utf8Decode(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> asciiEncode(const std::string& text);
    static std::string asciiDecode(const std::vector<uint8_t>& bytes);
    static std::string packInt32LE(int32_t value);
    static int32_t unpackInt32LE(const std::string& data);
    static std::string packInt32BE(int32_t value);
    static int32_t unpackInt32BE(const std::string& data);
    static uint32_t crc32(const std::string& data);
    static std::string rot13(const std::string& text);
};

template <typename Builder>
typename Builder::Value Encoding::jsonRead(const std::string& text, Builder& builder, std::string* error,
                                           typename Builder::Value onError) {
    JsonReader<Builder> reader(text, builder);
    typename Builder::Value result = onError;
    try {
        reader.skipWhitespace();
        result = reader.parseValue();
    } catch (const std::exception& failure) {
        if (error) *error = std::string(failure.what()); // up to the first zero byte
        return onError;
    }
    reader.skipWhitespace();
    if (!reader.atEnd() && error) *error = "Unexpected trailing characters";
    return result;
}

} // namespace vesk::stdlib
