#include "stdlib/data/SqlText.h"

#include "stdlib/data/SqlAffinity.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace vesk::stdlib {

namespace {

// Marks a real written by bindPlaceholders.
constexpr char BOUND_REAL = '\0';

bool isTrimmed(char c) { return SqlText::isSpace(c) || c == ';'; }
bool isWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Text between matching quotes with doubled quotes made single.
std::string unquote(const std::string& quoted) {
    char quote = quoted.front();
    std::string text;
    text.reserve(quoted.size() - 2);
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == quote && quoted[i + 1] == quote) ++i;
    }
    return text;
}

bool isQuoted(const std::string& s) {
    return s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front() &&
           SqlText::skipGroup(s, 0) == s.size();
}

// A real that bindPlaceholders wrote: a NUL byte and the 16 hexadecimal digits of its bits.
std::optional<DBValue> boundReal(const std::string& s) {
    if (s.size() != 17) return std::nullopt;
    uint64_t bits = 0;
    auto [end, failure] = std::from_chars(s.data() + 1, s.data() + s.size(), bits, 16);
    if (failure != std::errc() || end != s.data() + s.size()) return std::nullopt;
    double real;
    std::memcpy(&real, &bits, sizeof real);
    return DBValue::real(real);
}

// A number literal: decimal (a too large integer is a real, as in SQLite) or hexadecimal
// (0x and up to 16 digits, read as a 64-bit pattern), with an optional sign.
std::optional<DBValue> parseNumber(const std::string& s) {
    size_t at = s[0] == '-' || s[0] == '+' ? 1 : 0;
    bool negative = s[0] == '-';
    if (s.size() > at + 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
        uint64_t bits = 0;
        size_t significant = 0;
        for (size_t i = at + 2; i < s.size(); ++i) {
            char c = s[i];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            if (significant > 0 || digit > 0) ++significant;
            bits = bits << 4 | uint64_t(digit);
        }
        if (significant > 16) return std::nullopt;
        auto value = static_cast<int64_t>(bits);
        // Negating the smallest value leaves it as it is, as SQLite does.
        return DBValue::integer(negative ? int64_t(0 - bits) : value);
    }
    return SqlValueRules::decimal(s);
}

} // namespace

std::string SqlText::trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string SqlText::upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

size_t SqlText::skipGroup(const std::string& text, size_t position) {
    char open = text[position];
    if (open == '\'' || open == '"') {
        for (size_t i = position + 1; i < text.size(); ++i) {
            if (text[i] != open) continue;
            if (i + 1 < text.size() && text[i + 1] == open) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return std::string::npos;
    }
    // A parenthesis group, with quotes and nested groups inside (counted, not recursed into,
    // so deep nesting costs no stack).
    size_t depth = 1;
    for (size_t i = position + 1; i < text.size();) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            i = skipGroup(text, i);
            if (i == std::string::npos) return i;
            continue;
        }
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return std::string::npos;
}

std::vector<std::string> SqlText::splitTopLevel(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '(' || c == '\'' || c == '"') {
            size_t next = skipGroup(text, i);
            i = next == std::string::npos ? text.size() : next;
            continue;
        }
        if (c == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

size_t SqlText::findKeyword(const std::string& upperText, const std::string& keyword, size_t from) {
    for (size_t i = from; i < upperText.size();) {
        char c = upperText[i];
        if (c == '\'' || c == '"') {
            size_t next = skipGroup(upperText, i);
            if (next == std::string::npos) return std::string::npos;
            i = next;
            continue;
        }
        if (upperText.compare(i, keyword.size(), keyword) == 0 && (i == 0 || !isWordByte(upperText[i - 1])) &&
            (i + keyword.size() >= upperText.size() || !isWordByte(upperText[i + keyword.size()])))
            return i;
        ++i;
    }
    return std::string::npos;
}

std::optional<DBValue> SqlText::parseLiteral(const std::string& piece) {
    std::string s = trim(piece);
    if (s.empty()) return std::nullopt;
    if (s[0] == BOUND_REAL) return boundReal(s);
    if (upper(s) == "NULL") return DBValue();
    if (s[0] == '\'' || s[0] == '"') {
        if (isQuoted(s)) return DBValue::text(unquote(s));
        return std::nullopt;
    }
    return parseNumber(s);
}

std::optional<std::vector<DBValue>> SqlText::parseValues(const std::string& text) {
    std::vector<DBValue> values;
    for (const std::string& piece : splitTopLevel(text, ',')) {
        auto value = parseLiteral(piece);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

bool SqlText::isIdentifier(const std::string& text) {
    // "$" may follow the first byte; first it marks a placeholder.
    if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '$') return false;
    for (char c : text)
        if (!isWordByte(c) && c != '$' && static_cast<unsigned char>(c) < 0x80) return false;
    return true;
}

std::optional<std::string> SqlText::identifier(const std::string& text) {
    if (isIdentifier(text)) return text;
    if (text.size() < 2) return std::nullopt;
    char first = text.front(), last = text.back();
    if (first == '[') {
        if (last != ']' || text.find(']') != text.size() - 1) return std::nullopt;
        return text.substr(1, text.size() - 2);
    }
    if ((first != '"' && first != '`') || last != first) return std::nullopt;
    // A quoted name runs to its closing quote, a doubled quote standing for one.
    std::string name;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == first) {
            if (text[i + 1] != first || i + 2 == text.size()) return std::nullopt;
            ++i;
        }
        name += text[i];
    }
    return name;
}

std::string SqlText::folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::vector<std::string> SqlText::tokens(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (c == '\'' || c == '"' || c == '(') {
            end = skipGroup(text, i);
            if (end == std::string::npos) end = text.size();
        } else if (c == '`' || c == '[') {
            end = text.find(c == '`' ? '`' : ']', i + 1);
            end = end == std::string::npos ? text.size() : end + 1;
        } else if (c != ',' && c != ')') {
            while (end < text.size() && !isSpace(text[end]) && std::string_view("'\"(),`[").find(text[end]) == std::string_view::npos)
                ++end;
        }
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::optional<std::string> SqlText::literal(const DBValue& value) {
    switch (value.type) {
    case DBValue::Integer: return std::to_string(value.intValue);
    case DBValue::Real: {
        if (!std::isfinite(value.realValue)) return std::nullopt;
        // Written as its bits behind a NUL byte, a form that no statement text holds (the text
        // is refused before values are bound), so that it reads back as this very double: a
        // decimal would be read as SQLite reads decimals, which is not always the nearest.
        uint64_t bits;
        std::memcpy(&bits, &value.realValue, sizeof bits);
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
        return std::string(1, BOUND_REAL) + buffer;
    }
    case DBValue::Text: {
        std::string text = "'";
        for (char c : value.textValue) {
            if (c == '\'') text += '\'';
            text += c;
        }
        return text + "'";
    }
    default: return std::string("NULL");
    }
}

namespace {

// SQLite's largest placeholder number.
constexpr uint64_t MAX_PLACEHOLDER = 32766;

bool isNameByte(char c) { return isWordByte(c) || static_cast<unsigned char>(c) >= 0x80; }

// One placeholder in a statement: where it stands and the value number it takes (from 1).
struct Placeholder {
    size_t start;
    size_t length;
    uint64_t number;
};

} // namespace

// Numbered as SQLite numbers them: "?NNN" takes value NNN, a bare "?" the one after the
// largest number so far, and ":name", "@name" and "$name" the number their name got where it
// first stood (the one after the largest so far).
std::optional<std::string> SqlText::bindPlaceholders(const std::string& text, const std::vector<DBValue>& values,
                                                     std::string& error) {
    std::vector<Placeholder> placeholders;
    std::vector<std::pair<std::string, uint64_t>> names;
    uint64_t largest = 0;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\'' || c == '"') {
            size_t next = skipGroup(text, i);
            i = next == std::string::npos ? text.size() : next;
            continue;
        }
        // Inside a name ("a$b") these bytes are part of it.
        bool named = (c == ':' || c == '@' || c == '$') && (i == 0 || !(isNameByte(text[i - 1]) || text[i - 1] == '$'));
        if (c != '?' && !named) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        uint64_t number = 0;
        if (c == '?') {
            while (end < text.size() && text[end] >= '0' && text[end] <= '9' && number <= MAX_PLACEHOLDER)
                number = number * 10 + uint64_t(text[end++] - '0');
            if (end == i + 1) {
                number = largest + 1;
            } else if (number < 1 || number > MAX_PLACEHOLDER ||
                       (end < text.size() && text[end] >= '0' && text[end] <= '9')) {
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
                error = "placeholder " + text.substr(i, end - i) + " is not between ?1 and ?" +
                        std::to_string(MAX_PLACEHOLDER);
                return std::nullopt;
            }
        } else {
            while (end < text.size() && isNameByte(text[end])) ++end;
            if (end == i + 1) {
                error = "placeholder " + std::string(1, c) + " without a name";
                return std::nullopt;
            }
            std::string name = text.substr(i, end - i);
            for (const auto& [known, knownNumber] : names)
                if (known == name) number = knownNumber;
            if (number == 0) names.emplace_back(std::move(name), number = largest + 1);
        }
        if (number > MAX_PLACEHOLDER) {
            error = "more than " + std::to_string(MAX_PLACEHOLDER) + " placeholders";
            return std::nullopt;
        }
        largest = std::max(largest, number);
        placeholders.push_back({i, end - i, number});
        i = end;
    }
    if (largest != values.size()) {
        error = std::to_string(values.size()) + " values given for " + std::to_string(largest) + " placeholders";
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (const Placeholder& placeholder : placeholders) {
        auto written = literal(values[placeholder.number - 1]);
        if (!written) {
            error = "a value that is not finite cannot be stored";
            return std::nullopt;
        }
        out.append(text, copied, placeholder.start - copied);
        out += *written;
        copied = placeholder.start + placeholder.length;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace vesk::stdlib
