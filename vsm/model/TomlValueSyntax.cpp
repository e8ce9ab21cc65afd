// The value texts of the TOML subset: basic strings, booleans, decimal
// integers, arrays and inline tables.
#include "vsm/model/Toml.h"
#include "vsm/model/TomlScanner.h"

#include <cctype>

namespace vsm {

namespace {

std::string decodeStringBody(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c != '\\' || i + 1 == body.size()) {
            out += c;
            continue;
        }
        char next = body[++i];
        if (next == 'n') out += '\n';
        else if (next == 't') out += '\t';
        else out += next;
    }
    return out;
}

// Cuts at commas outside strings, brackets and braces. `endsAtComma` tells,
// per piece, whether a separating comma ended it (the last piece never does).
std::vector<std::string> splitElements(const std::string& inner) {
    std::vector<std::string> pieces;
    std::string piece;
    TomlScanner scanner;
    int brackets = 0, braces = 0;
    for (char c : inner) {
        if (!scanner.feed(c)) {
            piece += c;
            continue;
        }
        if (c == '[') ++brackets;
        else if (c == ']') --brackets;
        else if (c == '{') ++braces;
        else if (c == '}') --braces;
        else if (c == ',' && brackets == 0 && braces == 0) {
            pieces.push_back(std::move(piece));
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces.push_back(std::move(piece));  // the text after the last separator
    return pieces;
}

std::optional<TomlValue> parseArray(const std::string& text, int depth) {
    if (text.back() != ']') return std::nullopt;
    std::string inner = trim(text.substr(1, text.size() - 2));
    TomlArray array;
    if (inner.empty()) return TomlValue(std::move(array));
    std::vector<std::string> pieces = splitElements(inner);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string element = trim(pieces[i]);
        bool last = i + 1 == pieces.size();
        if (last && element.empty()) break;  // one trailing comma
        auto value = parseValue(element, depth + 1);
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
    }
    return TomlValue(std::move(array));
}

std::optional<TomlTable> parseInlineTable(const std::string& text, int depth) {
    std::string whole = trim(text);
    if (whole.empty() || whole.front() != '{' || whole.back() != '}') return std::nullopt;
    std::string inner = trim(whole.substr(1, whole.size() - 2));
    TomlTable table;
    if (inner.empty()) return table;
    std::vector<std::string> pieces = splitElements(inner);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string entry = trim(pieces[i]);
        bool last = i + 1 == pieces.size();
        if (entry.empty()) {
            if (last) break;  // one trailing comma
            return std::nullopt;
        }
        size_t equals = entry.find('=');
        if (equals == std::string::npos) return std::nullopt;
        auto value = parseValue(entry.substr(equals + 1), depth + 1);
        if (!value) return std::nullopt;
        table[trim(entry.substr(0, equals))] = std::move(*value);
    }
    return table;
}

std::optional<TomlValue> parseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // Accumulate as a negative number so that INT64_MIN fits.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (value < (INT64_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == INT64_MIN) return std::nullopt;
        value = -value;
    }
    return TomlValue(value);
}

}  // namespace

std::optional<TomlValue> parseValue(const std::string& raw, int depth) {
    if (depth > TomlValue::kMaxDepth) return std::nullopt;
    std::string text = trim(raw);
    if (text.empty()) return std::nullopt;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return TomlValue(decodeStringBody(text.substr(1, text.size() - 2)));
    if (text == "true") return TomlValue(true);
    if (text == "false") return TomlValue(false);
    if (text.front() == '[') return parseArray(text, depth);
    if (text.front() == '{') {
        auto table = parseInlineTable(text, depth);
        if (!table) return std::nullopt;
        return TomlValue(std::move(*table));
    }
    return parseInteger(text);
}

}  // namespace vsm
