// The value texts of the TOML subset: basic strings, booleans, decimal
// integers, arrays and inline tables.
#include "vsm/model/Toml.h"
#include "vsm/model/TomlScanner.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vsm {

namespace {

std::string_view trimView(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Deepest bracket or brace nesting outside strings; lets hostile nesting be
// refused in one pass instead of one pass per level.
int nestingDepth(std::string_view text) {
    TomlScanner scanner;
    int depth = 0, deepest = 0;
    for (char c : text) {
        if (!scanner.feed(c)) continue;
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

std::string decodeStringBody(std::string_view body) {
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

// Cuts at commas outside strings, brackets and braces; the last piece is the
// text after the last separating comma.
std::vector<std::string_view> splitElements(std::string_view inner) {
    std::vector<std::string_view> pieces;
    TomlScanner scanner;
    int brackets = 0, braces = 0;
    size_t start = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (!scanner.feed(c)) continue;
        if (c == '[') ++brackets;
        else if (c == ']') --brackets;
        else if (c == '{') ++braces;
        else if (c == '}') --braces;
        else if (c == ',' && brackets == 0 && braces == 0) {
            pieces.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(inner.substr(start));
    return pieces;
}

std::optional<TomlValue> valueOf(std::string_view text, int depth);

std::optional<TomlValue> parseArray(std::string_view text, int depth) {
    if (text.back() != ']') return std::nullopt;
    std::string_view inner = trimView(text.substr(1, text.size() - 2));
    TomlArray array;
    if (inner.empty()) return TomlValue(std::move(array));
    std::vector<std::string_view> pieces = splitElements(inner);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string_view element = trimView(pieces[i]);
        if (i + 1 == pieces.size() && element.empty()) break;  // one trailing comma
        auto value = valueOf(element, depth + 1);
        if (!value) return std::nullopt;
        array.push_back(std::move(*value));
    }
    return TomlValue(std::move(array));
}

std::optional<TomlTable> parseInlineTable(std::string_view text, int depth) {
    std::string_view whole = trimView(text);
    if (whole.empty() || whole.front() != '{' || whole.back() != '}') return std::nullopt;
    std::string_view inner = trimView(whole.substr(1, whole.size() - 2));
    TomlTable table;
    if (inner.empty()) return table;
    std::vector<std::string_view> pieces = splitElements(inner);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string_view entry = trimView(pieces[i]);
        if (entry.empty()) {
            if (i + 1 == pieces.size()) break;  // one trailing comma
            return std::nullopt;
        }
        size_t equals = entry.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        auto value = valueOf(entry.substr(equals + 1), depth + 1);
        if (!value) return std::nullopt;
        table[std::string(trimView(entry.substr(0, equals)))] = std::move(*value);
    }
    return table;
}

// Decimal as the C library's strtoll reads it, but the whole text must be used.
std::optional<TomlValue> parseInteger(std::string_view text) {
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

std::optional<TomlValue> valueOf(std::string_view raw, int depth) {
    if (depth > TomlValue::MAX_DEPTH) return std::nullopt;
    std::string_view text = trimView(raw);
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

}  // namespace

std::optional<TomlValue> parseValue(const std::string& text, int depth) {
    if (depth + nestingDepth(text) > TomlValue::MAX_DEPTH + 1) return std::nullopt;
    return valueOf(text, depth);
}

}  // namespace vsm
