// Keys and values of the TOML subset: basic and literal strings (single- and
// multi-line), booleans, integers (decimal, hexadecimal, octal, binary),
// arrays and inline tables. Floats, dates and times are refused by name.
#include "vsm/model/JsonText.h"
#include "vsm/model/TomlParser.h"

#include <cstdint>
#include <unordered_set>

namespace vsm {

namespace {

bool isBare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Bytes a string may hold as they are: everything but control characters (tab is fine).
bool isPlainByte(char c) {
    // Bytes from 0x80 up count as plain, so multi-byte UTF-8 text passes through. A carriage
    // return does not, which is why callers deal with CR LF before they ask here.
    unsigned char u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
}

// Accepts digits of any base up to 16; a caller that reads a smaller base must still compare the
// result with it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string shownByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u == '\n') return "the end of the line";
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    static const char* const HEX = "0123456789ABCDEF";
    return std::string("byte 0x") + HEX[u >> 4] + HEX[u & 15];
}

}  // namespace

// The parts a and b.c give a."b.c", so a dot inside a part is not mistaken for a separator. An
// empty part is written as two quotes, which also keeps the test for the separating dot right when
// the first part is empty.
std::string joinKey(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += '.';
        bool bare = !part.empty();
        for (char c : part) bare = bare && isBare(c);
        text += bare ? part : quoteTomlString(part);
    }
    return text;
}

// Keeps line_ and lineStart_ in step with pos_, as column() is counted from lineStart_. Code that
// sets pos_ directly must therefore not cross a line feed. At the end of the text this does
// nothing, so a fixed number of calls cannot run past it.
void TomlParser::advance() {
    if (atEnd()) return;
    if (text_[pos_] == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
    }
    ++pos_;
}

// Returns false so that a caller can refuse and leave in one statement. The message is dropped
// when no error string was given, as parseValue does.
bool TomlParser::failAt(size_t line, size_t column, const std::string& message) {
    if (error_) *error_ = "Line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
    return false;
}

void TomlParser::skipBlank() {
    for (;;) {
        // A carriage return is blank only before a line feed. A lone one stays where it is, and
        // the caller then meets it as an unexpected byte.
        char c = peek();
        if (c == ' ' || c == '\t' || (c == '\r' && peek(1) == '\n')) advance();
        else return;
    }
}

// Stops in front of the line feed and leaves it unread, because endOfLine still has to see it to
// know that the statement is over.
bool TomlParser::skipComment() {
    advance();  // the "#"
    while (!atEnd() && peek() != '\n') {
        if (peek() == '\r' && peek(1) == '\n') {
            advance();
            continue;
        }
        if (!isPlainByte(peek())) return fail("control character " + shownByte(peek()) + " in a comment");
        advance();
    }
    return true;
}

// True also means that the end of the text was reached, so callers still have to test for that.
// False comes only from a bad byte in a comment.
bool TomlParser::skipBlankLines() {
    for (;;) {
        skipBlank();
        if (peek() == '\n' && !atEnd()) advance();
        else if (peek() == '#') {
            if (!skipComment()) return false;
        } else return true;
    }
}

// Holds each statement to its own line: "a = 1 b = 2" is refused at column 7, where the b stands.
// The last line needs no line feed.
bool TomlParser::endOfLine() {
    skipBlank();
    if (peek() == '#' && !skipComment()) return false;
    if (atEnd()) return true;
    if (peek() != '\n') return fail("unexpected " + shownByte(peek()) + " after the end of the statement");
    advance();
    return true;
}

bool TomlParser::expect(char c, const std::string& what) {
    if (peek() == c && !atEnd()) {
        advance();
        return true;
    }
    return fail("expected " + what + ", found " + (atEnd() ? std::string("the end of the text") : shownByte(peek())));
}

// Appends to the parts it is given, so callers pass an empty vector. Blanks around the dots are
// allowed, as in "a . b".
bool TomlParser::key(std::vector<std::string>& parts) {
    for (;;) {
        // Every part but the last leads one table deeper, so this bounds the nesting that a dotted
        // key can build. A key of 256 parts is read, and a 257th part is refused.
        if (parts.size() == static_cast<size_t>(TomlValue::MAX_DEPTH)) return fail("the key has too many parts");
        std::string part;
        if (!simpleKey(part)) return false;
        parts.push_back(std::move(part));
        skipBlank();
        if (peek() != '.') return true;
        advance();
        skipBlank();
    }
}

bool TomlParser::simpleKey(std::string& out) {
    char c = peek();
    if (c == '"' && !atEnd()) {
        // Two quotes with no third after them are an empty quoted key, which is allowed; only a
        // bare key must have at least one character.
        if (peek(1) == '"' && peek(2) == '"') return fail("a key cannot be a multi-line string");
        return basicString(out, false);
    }
    if (c == '\'') {
        if (peek(1) == '\'' && peek(2) == '\'') return fail("a key cannot be a multi-line string");
        return literalString(out, false);
    }
    while (!atEnd() && isBare(peek())) {
        out += peek();
        advance();
    }
    if (out.empty())
        return fail("expected a key, found " + (atEnd() ? std::string("the end of the text") : shownByte(peek())));
    return true;
}

bool TomlParser::escape(std::string& out) {
    // Kept from before the backslash is read, so that a refusal points at the start of the escape
    // and not at the digit where reading stopped.
    size_t line = line_, column = this->column();
    advance();  // the backslash
    char c = peek();
    if (atEnd()) return failAt(line, column, "unterminated string");
    advance();
    switch (c) {
        case 'b': out += '\b'; return true;
        case 't': out += '\t'; return true;
        case 'n': out += '\n'; return true;
        case 'f': out += '\f'; return true;
        case 'r': out += '\r'; return true;
        case 'e': out += '\x1B'; return true;
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case 'x':
        case 'u':
        case 'U': {
            int digits = c == 'x' ? 2 : c == 'u' ? 4 : 8;
            uint32_t code = 0;
            for (int i = 0; i < digits; ++i) {
                int digit = hexDigit(peek());
                if (digit < 0 || atEnd())
                    return failAt(line, column, std::string("the escape \\") + c + " needs " + std::to_string(digits) +
                                                    " hexadecimal digits");
                code = code * 16 + static_cast<uint32_t>(digit);
                advance();
            }
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return failAt(line, column, "the escape names no Unicode scalar value");
            appendUtf8(out, code);
            return true;
        }
        default:
            return failAt(line, column, "invalid escape \\" + std::string(1, c) + " in a string");
    }
}

void TomlParser::openString(bool multiLine) {
    for (int i = 0; i < (multiLine ? 3 : 1); ++i) advance();
    // A line end just after the opening quotes is not part of the text.
    if (multiLine && peek() == '\r' && peek(1) == '\n') advance();
    // Only the first line end is dropped; a second one straight after it belongs to the text.
    if (multiLine && peek() == '\n') advance();
}

// When this returns false nothing has been read, and the caller takes the quote as ordinary text.
// In a single-line string the first quote that gets here closes it, since escaped quotes are read
// elsewhere.
bool TomlParser::closesString(char quote, bool multiLine, std::string& out) {
    if (!multiLine) {
        advance();
        return true;
    }
    if (peek(1) != quote || peek(2) != quote) return false;
    // Up to two quotes may stand just before the closing three.
    size_t run = 3;
    while (run < 5 && peek(run) == quote) ++run;
    // Five quotes in a row give run = 5: two go to the text and all five are read past. A sixth
    // stays unread and is refused by whatever follows the value.
    out.append(run - 3, quote);
    for (size_t i = 0; i < run; ++i) advance();
    return true;
}

bool TomlParser::basicString(std::string& out, bool multiLine) {
    // The opening quote's position is reported for an unterminated string, as the place where the
    // text ran out says little. A control character is reported where it stands.
    size_t line = line_, column = this->column();
    openString(multiLine);
    for (;;) {
        if (atEnd()) return failAt(line, column, "unterminated string");
        char c = peek();
        if (c == '"') {
            if (closesString('"', multiLine, out)) return true;
            out += c;
            advance();
        } else if (c == '\\') {
            if (multiLine) {
                // A backslash at a line's end joins it to the next non-blank text.
                size_t ahead = 1;
                while (peek(ahead) == ' ' || peek(ahead) == '\t') ++ahead;
                if (peek(ahead) == '\r' && peek(ahead + 1) == '\n') ++ahead;
                // Blanks may stand between the backslash and the line end. If something else
                // follows them, nothing has been read yet and the backslash goes to escape, which
                // refuses a backslash before a blank.
                if (peek(ahead) == '\n') {
                    advance();
                    // Runs over any number of line ends, so blank lines after the backslash vanish
                    // too.
                    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
                        advance();
                    continue;
                }
            }
            if (!escape(out)) return false;
        } else if (c == '\n' && multiLine) {
            out += c;
            advance();
        } else if (c == '\r' && multiLine && peek(1) == '\n') {
            // Drops the carriage return and leaves the line feed for the next round, so the text
            // holds the same bytes whichever line end the document uses.
            advance();
        } else if (c == '\n') {
            return failAt(line, column, "unterminated string");
        } else if (!isPlainByte(c)) {
            return fail("control character " + shownByte(c) + " in a string");
        } else {
            out += c;
            advance();
        }
    }
}

// A backslash has no meaning here and is copied like any other byte, so no quote can be escaped. A
// quote that does not close a multi-line string falls through to the append at the bottom of the
// loop.
bool TomlParser::literalString(std::string& out, bool multiLine) {
    size_t line = line_, column = this->column();
    openString(multiLine);
    for (;;) {
        if (atEnd()) return failAt(line, column, "unterminated string");
        char c = peek();
        if (c == '\'') {
            if (closesString('\'', multiLine, out)) return true;
        } else if (c == '\n' && !multiLine) {
            return failAt(line, column, "unterminated string");
        } else if (c == '\r' && multiLine && peek(1) == '\n') {
            advance();
            continue;
        } else if (c != '\n' && !isPlainByte(c)) {
            return fail("control character " + shownByte(c) + " in a string");
        }
        out += c;
        advance();
    }
}

bool TomlParser::value(TomlValue& out, int depth, const std::string& owner) {
    // Arrays and inline tables call back into this method with depth + 1, so the limit also bounds
    // the recursion. A value at depth 256 is read, and one at 257 is refused.
    if (depth > TomlValue::MAX_DEPTH)
        return fail("values nest deeper than " + std::to_string(TomlValue::MAX_DEPTH) + " levels");
    char c = peek();
    if (atEnd() || c == '\n' || c == '#') return fail("expected a value for " + owner);
    if (c == '"' || c == '\'') {
        std::string text;
        // Two quotes without a third are an empty single-line string, so all three have to be seen
        // before the multi-line form is chosen.
        bool multiLine = peek(1) == c && peek(2) == c;
        if (!(c == '"' ? basicString(text, multiLine) : literalString(text, multiLine))) return false;
        out = TomlValue(std::move(text));
        return true;
    }
    if (c == '[') return array(out, depth, owner);
    if (c == '{') return inlineTable(out, depth, owner);
    // A word: true, false or a number.
    size_t start = pos_;
    while (!atEnd() && (isBare(peek()) || peek() == '+' || peek() == '.' || peek() == ':')) advance();
    // The word is taken whole, with dots, colons and plus signs, so that 1.5 or a time reaches
    // integer in one piece and can be refused by name. It also keeps a longer word that begins
    // with true from being read as a Boolean.
    std::string word = text_.substr(start, pos_ - start);
    if (word == "true" || word == "false") {
        out = TomlValue(word == "true");
        return true;
    }
    pos_ = start;  // a word never crosses a line end
    return integer(out, owner);
}

bool TomlParser::integer(TomlValue& out, const std::string& owner) {
    size_t line = line_, column = this->column();
    size_t start = pos_;
    while (!atEnd() && (isBare(peek()) || peek() == '+' || peek() == '.' || peek() == ':')) advance();
    std::string word = text_.substr(start, pos_ - start);
    auto refuse = [&](const std::string& why) { return failAt(line, column, why + " (for " + owner + ")"); };
    if (word.empty()) return refuse("expected a value, found " + shownByte(peek()));

    size_t i = 0;
    bool negative = false;
    if (word[0] == '+' || word[0] == '-') negative = word[i++] == '-';
    int base = 10;
    // Only an unsigned number may have a base prefix. With a sign, i is already 1, the base stays
    // 10, and the zero before the x is refused further down.
    if (i == 0 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'o' || word[1] == 'b')) {
        base = word[1] == 'x' ? 16 : word[1] == 'o' ? 8 : 2;
        i = 2;
    }
    std::string rest = word.substr(i);
    std::string lower;
    for (char c : word) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true" || lower == "false" || lower == "yes" || lower == "no" || lower == "on" || lower == "off")
        return refuse("'" + word + "' is not a TOML value; Booleans are written true and false");
    // These tests apply to base 10 alone, because E is a digit in 0xE5. The sign has been taken
    // off already, so a dash still left in the rest is inside the word, as in a date.
    if (rest == "inf" || rest == "nan" || (base == 10 && rest.find_first_of(".:eE") != std::string::npos) ||
        (base == 10 && rest.find('-') != std::string::npos))
        return refuse("'" + word + "' is a floating-point number or a date, which vsm does not read");
    // A single 0 passes, also with a sign. Numbers with a base prefix may have leading zeros, as
    // in 0x00FF.
    if (base == 10 && rest.size() > 1 && rest[0] == '0') return refuse("'" + word + "': an integer has no leading zeros");
    // Accumulate as a negative number so that the lowest 64-bit value fits.
    int64_t value = 0;
    // False at the start and after an underscore, which refuses _1 and 1__0. It is still false
    // after the loop when there were no digits, as for a lone plus sign.
    bool digitBefore = false;
    for (size_t k = 0; k < rest.size(); ++k) {
        char c = rest[k];
        if (c == '_') {
            if (!digitBefore || k + 1 == rest.size() || rest[k + 1] == '_')
                return refuse("'" + word + "': an underscore stands only between digits");
            digitBefore = false;
            continue;
        }
        int digit = hexDigit(c);
        if (digit < 0 || digit >= base) return refuse("'" + word + "' is not a value");
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which gives the exact bound: with value -922337203685477580 and base 10, digit 8
        // gives a bound of -922337203685477580 and passes, while digit 9 gives -922337203685477579
        // and is refused.
        if (value < (INT64_MIN + digit) / base) return refuse("'" + word + "' does not fit in 64 bits");
        value = value * base - digit;
        digitBefore = true;
    }
    if (!digitBefore) return refuse("'" + word + "' is not a value");
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 is accepted only
        // with a minus sign.
        if (value == INT64_MIN) return refuse("'" + word + "' does not fit in 64 bits");
        value = -value;
    }
    out = TomlValue(value);
    return true;
}

bool TomlParser::array(TomlValue& out, int depth, const std::string& owner) {
    advance();  // "["
    TomlArray elements;
    for (;;) {
        if (!skipBlankLines()) return false;
        // Tested at the top of each round, which admits both an empty array and a comma before the
        // closing bracket. A comma with no element before it goes to value and is refused there.
        if (peek() == ']' && !atEnd()) break;
        TomlValue element;
        if (!value(element, depth + 1, owner)) return false;
        elements.push_back(std::move(element));
        if (!skipBlankLines()) return false;
        if (peek() == ',' && !atEnd()) {
            advance();
            continue;
        }
        if (peek() == ']' && !atEnd()) break;
        // The bracket was ruled out just above, so this call cannot succeed; it serves to build
        // the message and return false.
        return expect(']', "',' or ']' in the array of " + owner);
    }
    advance();
    out = TomlValue(std::move(elements));
    return true;
}

bool TomlParser::inlineTable(TomlValue& out, int depth, const std::string& owner) {
    advance();  // "{"
    TomlValue table{TomlTable()};
    // Told apart by address, which holds because an unordered_map does not move its elements when
    // it grows. So {a.b = 1, a.c = 2} may add to a, but {a = {b = 1}, a.c = 2} is refused, as that
    // a came from a value and is closed.
    std::unordered_set<const TomlValue*> dotted;  // tables made here by dotted keys
    for (;;) {
        if (!skipBlankLines()) return false;
        if (peek() == '}' && !atEnd()) break;
        // The key's position is kept because a duplicate is noticed only after its value has been
        // read, perhaps several lines further on.
        size_t line = line_, column = this->column();
        std::vector<std::string> parts;
        if (!key(parts)) return false;
        skipBlank();
        if (!expect('=', "'=' after the key '" + joinKey(parts) + "'")) return false;
        skipBlank();
        TomlValue entry;
        if (!value(entry, depth + 1, "the key '" + joinKey(parts) + "'")) return false;
        TomlValue* into = &table;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            TomlTable& entries = into->asTable();
            auto found = entries.find(parts[i]);
            if (found == entries.end()) {
                into = &entries.emplace(parts[i], TomlValue(TomlTable())).first->second;
                dotted.insert(into);
            } else if (dotted.count(&found->second)) {
                into = &found->second;
            } else {
                return failAt(line, column, "duplicate key '" + joinKey(parts) + "' in an inline table");
            }
        }
        // Also catches a plain key that repeats a table made by dotted keys, as in {a.b = 1, a =
        // 2}.
        if (into->asTable().count(parts.back()))
            return failAt(line, column, "duplicate key '" + joinKey(parts) + "' in an inline table");
        into->asTable().emplace(parts.back(), std::move(entry));
        if (!skipBlankLines()) return false;
        if (peek() == ',' && !atEnd()) {
            advance();
            continue;
        }
        if (peek() == '}' && !atEnd()) break;
        return expect('}', "',' or '}' in the inline table of " + owner);
    }
    advance();
    out = std::move(table);
    return true;
}

// Line ends and comments may surround the value, but "1 2" gives nothing because text is left
// over. A depth above 0 counts the value as already nested, leaving fewer levels below it.
std::optional<TomlValue> parseValue(const std::string& text, int depth) {
    TomlParser parser(text, nullptr);
    TomlValue out;
    if (!parser.skipBlankLines() || !parser.value(out, depth, "the value")) return std::nullopt;
    if (!parser.skipBlankLines() || !parser.atEnd()) return std::nullopt;
    return out;
}

}  // namespace vsm
