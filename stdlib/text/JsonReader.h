#pragma once

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::stdlib {

// The JSON grammar and its error texts, building values through a Builder so that the same
// reader makes JsonValue trees (JsonParser) and script values (the encoding module) without
// an intermediate copy. A Builder provides:
//   using Value, Array, Object;
//   Value null(); Value boolean(bool); Value number(double); Value string(std::string&&);
//   Array beginArray(); void push(Array&, Value&&); Value endArray(Array&);
//   Object beginObject(); void add(Object&, std::string&& key, Value&&); Value endObject(Object&);
// Malformed input raises std::runtime_error with the fixed message of the failure (numbers
// raise std::invalid_argument or, on overflow, std::out_of_range, both "stod").
template <typename Builder> class JsonReader {
public:
    // Arrays and objects nested deeper than this fail like any malformed input, with this text.
    static constexpr int MAX_DEPTH = 1000;
    static constexpr std::string_view TOO_DEEP = "JSON nesting too deep";

    JsonReader(std::string_view text, Builder& builder) : text(text), builder(builder) {}

    typename Builder::Value parseValue() {
        skipWhitespace();
        char c = peek();
        if (c == '"') return builder.string(parseStringText());
        if (c == '{') return parseObject();
        if (c == '[') return parseArray();
        if (c == 't' || c == 'f') return parseBoolean();
        if (c == 'n') return parseNull();
        if (c == '-' || isDigit(c)) return builder.number(parseNumber());
        // At the end the byte is 0 and the message ends after its blank.
        std::string message = "Unexpected character in JSON: ";
        if (c != '\0') message += c;
        throw std::runtime_error(message);
    }

    typename Builder::Value parseObject() {
        enterContainer();
        DepthGuard guard{depth};
        ++position; // '{'
        typename Builder::Object object = builder.beginObject();
        skipWhitespace();
        if (peek() == '}') {
            ++position;
            return builder.endObject(object);
        }
        while (true) {
            skipWhitespace();
            if (atEnd() || text[position] != '"') throw std::runtime_error("Expected string key in JSON object");
            std::string key = parseStringText();
            skipWhitespace();
            if (atEnd() || text[position] != ':') throw std::runtime_error("Expected ':' after key in JSON object");
            ++position;
            builder.add(object, std::move(key), parseValue());
            skipWhitespace();
            if (atEnd()) throw std::runtime_error("Expected ',' or '}' in JSON object");
            char c = text[position++];
            if (c == '}') return builder.endObject(object);
            if (c != ',') throw std::runtime_error("Expected ',' or '}' in JSON object");
            skipWhitespace();
        }
    }

    // A string's bytes, the position being on its opening quote.
    std::string parseStringText() {
        ++position; // the opening quote
        std::string out;
        while (true) {
            // Copy the run up to the next quote or backslash at once.
            size_t stop = position;
            while (stop < text.size() && text[stop] != '"' && text[stop] != '\\') ++stop;
            out.append(text.data() + position, stop - position);
            position = stop;
            if (atEnd()) throw std::runtime_error("Unterminated JSON string");
            char c = text[position++];
            if (c == '"') return out;
            if (atEnd()) throw std::runtime_error("Unterminated JSON string");
            char escape = text[position++];
            switch (escape) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': parseUnicodeEscape(out); break;
            default: out += escape; break; // '"', '\\', '/' and unknown letters stand for themselves
            }
        }
    }

    void skipWhitespace() {
        while (position < text.size() && isWhitespace(text[position])) ++position;
    }
    bool atEnd() const { return position >= text.size(); }

private:
    std::string_view text;
    Builder& builder;
    size_t position = 0;
    int depth = 0;

    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    };

    static bool isWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    char peek() const { return atEnd() ? '\0' : text[position]; }

    void enterContainer() {
        if (depth >= MAX_DEPTH) throw std::runtime_error(std::string(TOO_DEEP));
        ++depth;
    }

    typename Builder::Value parseArray() {
        enterContainer();
        DepthGuard guard{depth};
        ++position; // '['
        typename Builder::Array array = builder.beginArray();
        skipWhitespace();
        if (peek() == ']') {
            ++position;
            return builder.endArray(array);
        }
        while (true) {
            builder.push(array, parseValue());
            skipWhitespace();
            if (atEnd()) throw std::runtime_error("Expected ',' or ']' in JSON array");
            char c = text[position++];
            if (c == ']') return builder.endArray(array);
            if (c != ',') throw std::runtime_error("Expected ',' or ']' in JSON array");
            skipWhitespace();
        }
    }

    typename Builder::Value parseBoolean() {
        if (text.substr(position, 4) == "true") {
            position += 4;
            return builder.boolean(true);
        }
        if (text.substr(position, 5) == "false") {
            position += 5;
            return builder.boolean(false);
        }
        throw std::runtime_error("Expected boolean");
    }

    typename Builder::Value parseNull() {
        if (text.substr(position, 4) == "null") {
            position += 4;
            return builder.null();
        }
        throw std::runtime_error("Expected 'null'");
    }

    // What std::stod makes of the number's bytes, without making a string for them, except
    // that underflow gives the nearest double.
    double parseNumber() {
        size_t start = position;
        if (peek() == '-') ++position;
        while (isDigit(peek())) ++position;
        if (peek() == '.') {
            ++position;
            while (isDigit(peek())) ++position;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position;
            if (peek() == '+' || peek() == '-') ++position;
            while (isDigit(peek())) ++position;
        }
        size_t length = position - start;
        char small[64];
        std::string large;
        const char* digits = small;
        if (length < sizeof small) {
            std::memcpy(small, text.data() + start, length);
            small[length] = '\0';
        } else {
            large.assign(text.data() + start, length);
            digits = large.c_str();
        }
        char* end = nullptr;
        int savedErrno = errno;
        errno = 0;
        double value = std::strtod(digits, &end);
        int failure = errno;
        errno = savedErrno;
        if (end == digits) throw std::invalid_argument("stod");
        // Underflow is no failure: a subnormal keeps its value and a number too small for a
        // double reads as zero of its sign, as other JSON readers do. Overflow is refused.
        if (failure == ERANGE && std::isinf(value)) throw std::out_of_range("stod");
        return value;
    }

    static void appendUtf8(std::string& out, uint32_t codePoint) {
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (codePoint >> 18));
            out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }

    bool readHex4(size_t at, uint32_t& unit) const {
        unit = 0;
        for (size_t i = 0; i < 4; ++i) {
            int v = hexValue(text[at + i]);
            if (v < 0) return false;
            unit = unit * 16 + static_cast<uint32_t>(v);
        }
        return true;
    }

    void parseUnicodeEscape(std::string& out) {
        if (text.size() - position < 4) return;
        uint32_t unit = 0;
        if (!readHex4(position, unit)) {
            // Lenient reading of a malformed escape: what strtol makes of it, kept when ASCII.
            char digits[5] = {text[position], text[position + 1], text[position + 2], text[position + 3], '\0'};
            position += 4;
            long value = std::strtol(digits, nullptr, 16);
            if (static_cast<int32_t>(value) <= 127) out += static_cast<char>(value & 0xFF);
            return;
        }
        position += 4;
        // Escapes above ASCII become UTF-8 so that no character is lost; a high surrogate
        // followed by the escape of a low one forms one code point, a lone half becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (text.size() - position >= 6 && text[position] == '\\' && text[position + 1] == 'u' &&
                readHex4(position + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
                position += 6;
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
            appendUtf8(out, 0xFFFD);
            return;
        }
        appendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
};

} // namespace vesk::stdlib
