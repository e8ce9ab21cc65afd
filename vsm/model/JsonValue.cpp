// A strict JSON reader (RFC 8259). Nesting is capped, so that a hostile answer
// ends in an error rather than a stack overflow.
#include "vsm/model/JsonValue.h"

#include "vsm/model/JsonText.h"

namespace vsm {

namespace {

// The outermost value has depth 0 and readValue refuses depth 257, so 257 brackets can nest as
// long as the innermost pair is empty.
constexpr int MAX_DEPTH = 256;

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; readHex4 tests the sign
// before it uses the result.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A recursive-descent reader over one cursor, `pos_`. Each read function starts with the cursor on
// the first byte of its item and on success leaves it just past the last one. On failure it
// returns false at once and the cursor stays near the fault, so a reader that has failed cannot be
// used again.
class JsonReader {
public:
    JsonReader(const std::string& text, std::string* error) : text_(text), error_(error) {}

    // The text must hold exactly one value with nothing but blanks around it: "1 2" reads the 1,
    // skips the blank and fails at byte 3.
    std::optional<JsonValue> read() {
        JsonValue value;
        skipBlank();
        if (!readValue(value, 0)) return std::nullopt;
        skipBlank();
        if (pos_ < text_.size()) {
            fail("unexpected text after the value");
            return std::nullopt;
        }
        return value;
    }

private:
    // Returns false so that a caller can report and give up in one statement. The position comes
    // from `pos_` as it stands, counted from 1, so the cursor must be at the fault before the
    // call.
    bool fail(const std::string& message) {
        if (error_) *error_ = message + " at byte " + std::to_string(pos_ + 1);
        return false;
    }

    // At the end this gives a NUL, which matches no token, so callers can compare without a bounds
    // check. A real NUL byte in the text looks the same; atEnd tells the two apart.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool atEnd() const { return pos_ >= text_.size(); }

    void skipBlank() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }

    // The cursor moves only when the whole word matches, so the error for "nul" points at its n.
    // What follows is not looked at: in "truex" the x is left for the caller to refuse.
    bool word(const char* expected) {
        size_t at = pos_;
        for (const char* c = expected; *c; ++c, ++at)
            if (at >= text_.size() || text_[at] != *c) return fail("expected a value");
        pos_ = at;
        return true;
    }

    // `out` must be a fresh value, because strings, members and elements are appended to it. The
    // depth test comes before any descent, which bounds the recursion through readObject and
    // readArray.
    bool readValue(JsonValue& out, int depth) {
        if (depth > MAX_DEPTH) return fail("values nested more than " + std::to_string(MAX_DEPTH) + " deep");
        if (atEnd()) return fail("the text ends where a value should be");
        switch (peek()) {
            case '{': return readObject(out, depth);
            case '[': return readArray(out, depth);
            case '"': out.kind_ = JsonValue::Kind::String; return readString(out.text_);
            case 't': out.kind_ = JsonValue::Kind::Boolean; out.text_ = "true"; return word("true");
            case 'f': out.kind_ = JsonValue::Kind::Boolean; out.text_ = "false"; return word("false");
            case 'n': out.kind_ = JsonValue::Kind::Null; return word("null");
            // Any other character lands here, so a stray "?" is refused by readNumber with
            // "expected a value".
            default: out.kind_ = JsonValue::Kind::Number; return readNumber(out.text_);
        }
    }

    bool readObject(JsonValue& out, int depth) {
        out.kind_ = JsonValue::Kind::Object;
        ++pos_;
        skipBlank();
        // The empty object is handled before the loop, so inside it a comma must be followed by a
        // member: {"a":1,} fails on the closing brace.
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipBlank();
            if (peek() != '"') return fail("expected a member name in double quotes");
            std::string key;
            if (!readString(key)) return false;
            skipBlank();
            if (peek() != ':') return fail("expected ':' after a member name");
            ++pos_;
            skipBlank();
            JsonValue member;
            if (!readValue(member, depth + 1)) return false;
            // A repeated name is not refused: both members are kept in order, and JsonValue::get
            // picks between them.
            out.members_.emplace_back(std::move(key), std::move(member));
            skipBlank();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or '}' in an object");
        }
    }

    bool readArray(JsonValue& out, int depth) {
        out.kind_ = JsonValue::Kind::Array;
        ++pos_;
        skipBlank();
        // As with objects, "]" is accepted here or after an element but not after a comma, so [1,]
        // fails.
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipBlank();
            JsonValue element;
            if (!readValue(element, depth + 1)) return false;
            out.elements_.push_back(std::move(element));
            skipBlank();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or ']' in an array");
        }
    }

    // Reads the digits from the left, 00e9 giving 14 * 16 + 9 = 233, and moves the cursor only
    // once all four are valid.
    bool readHex4(uint32_t& code) {
        if (pos_ + 4 > text_.size()) return fail("a \\u escape needs four hexadecimal digits");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexValue(text_[pos_ + i]);
            if (digit < 0) return fail("a \\u escape needs four hexadecimal digits");
            code = code * 16 + uint32_t(digit);
        }
        pos_ += 4;
        return true;
    }

    bool readString(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (atEnd()) return fail("a string is not closed");
            char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would
            // be negative there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            ++pos_;
            char escaped = peek();
            ++pos_;
            switch (escaped) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t code = 0;
                    if (!readHex4(code)) return false;
                    if (code >= 0xDC00 && code <= 0xDFFF) return fail("a \\u escape holds a lone low surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        // A high surrogate is half a character: its low half must follow.
                        uint32_t low = 0;
                        // At the end of the text compare sees fewer than two characters and
                        // reports a difference, so a cut-off pair is refused here too.
                        if (text_.compare(pos_, 2, "\\u") != 0) return fail("a \\u escape holds a lone high surrogate");
                        pos_ += 2;
                        if (!readHex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("a \\u escape holds a lone high surrogate");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                // Steps back so that the error names the byte after the backslash, or the end of
                // the text when nothing follows it.
                default: --pos_; return fail("an unknown escape in a string");
            }
        }
    }

    // Checks the form but converts nothing, so no digits are lost and no size overflows.
    bool readNumber(std::string& out) {
        size_t start = pos_;
        if (peek() == '-') ++pos_;
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (peek() == '0') ++pos_;
        else if (isDigit(peek()))
            while (isDigit(peek())) ++pos_;
        else return fail("expected a value");
        if (peek() == '.') {
            ++pos_;
            if (!isDigit(peek())) return fail("expected a digit after the decimal point");
            while (isDigit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!isDigit(peek())) return fail("expected a digit in the exponent");
            while (isDigit(peek())) ++pos_;
        }
        out = text_.substr(start, pos_ - start);
        return true;
    }

    // A reference, not a copy: the text must outlive the reader, as it does in JsonValue::parse,
    // where the reader is a temporary.
    const std::string& text_;
    std::string* error_;
    size_t pos_ = 0;
};

std::optional<JsonValue> JsonValue::parse(const std::string& text, std::string* error) {
    return JsonReader(text, error).read();
}

// Scans to the end without stopping at a match, which is what makes the last duplicate win. The
// pointer leads into `members_` and holds only while this value lives unchanged.
const JsonValue* JsonValue::get(const std::string& key) const {
    const JsonValue* found = nullptr;
    for (const auto& [name, value] : members_)
        if (name == key) found = &value;
    return found;
}

const char* JsonValue::describe(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "a Boolean";
        case Kind::Number: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

}  // namespace vsm
