/*
 * Reads JSON text by recursive descent into a JsonValue tree. parseValue looks at one byte to
 * choose a reader, and the array and object readers call it again for their contents. They share
 * the cursor `position`, which each reader leaves just past what it consumed, and `depth`, which
 * bounds the recursion. Failures are raised as exceptions, so a partly built container is simply
 * dropped. Text after the value is left for the caller to check.
 */
#include "stdlib/text/JsonParser.h"

#include <cstdlib>
#include <stdexcept>

namespace vesk::stdlib {

namespace {

bool isJsonWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a byte that is no hex digit, so callers must test the sign before adding the
// result to an unsigned value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte carries the top bits and each following byte six more: 0x20AC becomes E2 82 AC.
// Surrogate halves are not filtered here; parseUnicodeEscape replaces them beforehand.
void appendUtf8(std::string& out, uint32_t codePoint) {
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

// Depth bookkeeping that also unwinds when a nested parse raises.
struct DepthGuard {
    // A reference to the parser's own counter, so that the destructor lowers the real depth and
    // not a copy.
    int& depth;
    ~DepthGuard() { --depth; }
};

} // namespace

void JsonParser::skipWhitespace() {
    while (!atEnd() && isJsonWhitespace(text[position]))
        ++position;
}

void JsonParser::enterContainer() {
    // The test comes before the increment, and callers create their DepthGuard only after this
    // returns. A refused container is therefore neither counted nor uncounted. With a limit of
    // 1000, the 1001st nested container raises.
    if (depth >= MAX_DEPTH)
        throw std::runtime_error("JSON nesting too deep");
    ++depth;
}

JsonValue JsonParser::parseValue() {
    skipWhitespace();
    // One byte settles the kind of value, and there is no backtracking: after 't' or 'f' the text
    // must be a boolean or the parse fails.
    char c = peek();
    if (c == '"') return parseString();
    if (c == '{') return parseObject();
    if (c == '[') return parseArray();
    if (c == 't' || c == 'f') return parseBoolean();
    if (c == 'n') return parseNull();
    if (c == '-' || isDigit(c)) return parseNumber();
    // At the end the byte is 0 and the message ends after its blank.
    std::string message = "Unexpected character in JSON: ";
    if (c != '\0') message += c;
    throw std::runtime_error(message);
}

JsonValue JsonParser::parseBoolean() {
    // compare clips its range at the end of the text, so a cut-off "tr" is merely unequal. What
    // follows the word is not examined: in "[truex]" the array reader is the one that rejects the
    // 'x'.
    if (text.compare(position, 4, "true") == 0) {
        position += 4;
        return JsonValue::makeBool(true);
    }
    if (text.compare(position, 5, "false") == 0) {
        position += 5;
        return JsonValue::makeBool(false);
    }
    throw std::runtime_error("Expected boolean");
}

JsonValue JsonParser::parseNull() {
    if (text.compare(position, 4, "null") == 0) {
        position += 4;
        return JsonValue();
    }
    throw std::runtime_error("Expected 'null'");
}

// The scan only finds where the number ends; std::stod does the conversion. It is looser than the
// JSON grammar: "007" reads as 7 and "1." as 1, while a lone "-" gets through the scan and makes
// std::stod raise.
JsonValue JsonParser::parseNumber() {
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
    // std::stod raises "stod" both for no digits and for a range error.
    return JsonValue::makeNumber(std::stod(text.substr(start, position - start)));
}

void JsonParser::parseUnicodeEscape(std::string& out) {
    if (text.size() - position < 4)
        return;
    std::string digits = text.substr(position, 4);
    position += 4;
    uint32_t unit = 0;
    bool allHex = true;
    for (char c : digits) {
        int v = hexValue(c);
        if (v < 0) { allHex = false; break; }
        unit = unit * 16 + static_cast<uint32_t>(v);
    }
    if (!allHex) {
        // Lenient reading of a malformed escape: what strtol makes of it, kept when ASCII.
        long value = std::strtol(digits.c_str(), nullptr, 16);
        // For example "41zz" is read as 0x41 and adds 'A', while "fffz" is read as 0xFFF and adds
        // nothing. The four bytes are consumed in both cases.
        if (static_cast<int32_t>(value) <= 127)
            out += static_cast<char>(value & 0xFF);
        return;
    }
    // Escapes above ASCII become UTF-8 so that no character is lost; a high surrogate
    // followed by the escape of a low one forms one code point, a lone half becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // Only a lookahead: `position` moves once a low half is confirmed. Otherwise the second
        // escape stays unread and parseString handles it on its own.
        if (text.size() - position >= 6 && text[position] == '\\' && text[position + 1] == 'u') {
            uint32_t low = 0;
            bool lowHex = true;
            for (size_t i = 0; i < 4; ++i) {
                int v = hexValue(text[position + 2 + i]);
                if (v < 0) { lowHex = false; break; }
                low = low * 16 + static_cast<uint32_t>(v);
            }
            if (lowHex && low >= 0xDC00 && low <= 0xDFFF) {
                position += 6;
                // Each half supplies ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
        }
        appendUtf8(out, 0xFFFD);
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        appendUtf8(out, 0xFFFD);
        return;
    }
    appendUtf8(out, unit);
}

// Expects the cursor on the opening quote, which it skips unchecked. Unescaped bytes, including
// line breaks and other control characters, are copied as they are.
JsonValue JsonParser::parseString() {
    ++position; // the opening quote
    std::string out;
    while (true) {
        if (atEnd())
            throw std::runtime_error("Unterminated JSON string");
        char c = text[position++];
        if (c == '"')
            break;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte of the text would otherwise make the next read run past the
        // end.
        if (atEnd())
            throw std::runtime_error("Unterminated JSON string");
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
    return JsonValue::makeString(std::move(out));
}

JsonValue JsonParser::parseArray() {
    enterContainer();
    DepthGuard guard{depth};
    ++position; // '['
    JsonValue result = JsonValue::makeArray({});
    skipWhitespace();
    // The empty array is handled before the loop, because the loop demands a value first. For the
    // same reason "[1,]" fails: after the comma parseValue meets ']' and raises.
    if (peek() == ']') {
        ++position;
        return result;
    }
    while (true) {
        result.arrayValue.push_back(parseValue());
        skipWhitespace();
        if (atEnd())
            throw std::runtime_error("Expected ',' or ']' in JSON array");
        char c = text[position++];
        if (c == ']')
            return result;
        if (c != ',')
            throw std::runtime_error("Expected ',' or ']' in JSON array");
        skipWhitespace();
    }
}

JsonValue JsonParser::parseObject() {
    enterContainer();
    DepthGuard guard{depth};
    ++position; // '{'
    JsonValue result = JsonValue::makeObject({});
    skipWhitespace();
    if (peek() == '}') {
        ++position;
        return result;
    }
    while (true) {
        skipWhitespace();
        // The loop also comes here after a comma, so a trailing comma as in {"a":1,} fails with
        // this message.
        if (atEnd() || text[position] != '"')
            throw std::runtime_error("Expected string key in JSON object");
        JsonValue key = parseString();
        skipWhitespace();
        if (atEnd() || text[position] != ':')
            throw std::runtime_error("Expected ':' after key in JSON object");
        ++position;
        JsonValue value = parseValue();
        // Members are appended without looking for an equal key, so duplicates are all kept, in
        // the order of the text.
        result.objectValue.emplace_back(std::move(key.stringValue), std::move(value));
        skipWhitespace();
        if (atEnd())
            throw std::runtime_error("Expected ',' or '}' in JSON object");
        char c = text[position++];
        if (c == '}')
            return result;
        if (c != ',')
            throw std::runtime_error("Expected ',' or '}' in JSON object");
        skipWhitespace();
    }
}

} // namespace vesk::stdlib
