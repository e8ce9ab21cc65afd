#include "stdlib/data/SqlAffinity.h"

#include "stdlib/data/SqlText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vesk::stdlib {

namespace {

constexpr double TWO_TO_63 = 9223372036854775808.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The blanks SQLite skips around a number held as text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// A real that is a whole number strictly between the 64-bit limits, as an integer.
DBValue integerIfExact(double value) {
    if (value > -TWO_TO_63 && value < TWO_TO_63 && value == std::trunc(value))
        return DBValue::integer(static_cast<int64_t>(value));
    return DBValue::real(value);
}

int compareIntegerReal(int64_t integer, double real) {
    if (real < -TWO_TO_63) return 1;
    if (real >= TWO_TO_63) return -1;
    double whole = std::trunc(real);
    auto truncated = static_cast<int64_t>(whole);
    if (integer != truncated) return integer < truncated ? -1 : 1;
    return real > whole ? -1 : real < whole ? 1 : 0;
}

bool isNumber(const DBValue& v) { return v.type == DBValue::Integer || v.type == DBValue::Real; }

} // namespace

SqlAffinity SqlValueRules::affinityOf(const std::string& declaredType) {
    std::string type = SqlText::upper(declaredType);
    if (contains(type, "INT")) return SqlAffinity::Integer;
    if (contains(type, "CHAR") || contains(type, "CLOB") || contains(type, "TEXT")) return SqlAffinity::Text;
    if (contains(type, "BLOB") || SqlText::trim(type).empty()) return SqlAffinity::Blob;
    if (contains(type, "REAL") || contains(type, "FLOA") || contains(type, "DOUB")) return SqlAffinity::Real;
    return SqlAffinity::Numeric;
}

std::optional<DBValue> SqlValueRules::decimal(std::string_view text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    bool whole = true;
    if (at < text.size() && text[at] == '.') {
        whole = false;
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        whole = false;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) ++at, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    std::string copy(text);
    if (whole) {
        errno = 0;
        long long integer = std::strtoll(copy.c_str(), nullptr, 10);
        if (errno != ERANGE) return DBValue::integer(integer);
    }
    // Too large a value reads as an infinity, as SQLite reads it.
    return DBValue::real(std::strtod(copy.c_str(), nullptr));
}

std::optional<DBValue> SqlValueRules::numericText(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return decimal(text.substr(begin, end - begin));
}

std::string SqlValueRules::realText(double value) {
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    if (value == 0) return "0.0";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    size_t exponent = text.find('e');
    if (text.find('.') == std::string::npos) text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text;
}

DBValue SqlValueRules::stored(DBValue value, SqlAffinity affinity) {
    switch (affinity) {
    case SqlAffinity::Blob: return value;
    case SqlAffinity::Text:
        if (value.type == DBValue::Integer) return DBValue::text(std::to_string(value.intValue));
        if (value.type == DBValue::Real) return DBValue::text(realText(value.realValue));
        return value;
    case SqlAffinity::Real:
        if (value.type == DBValue::Text) {
            auto number = numericText(value.textValue);
            if (!number) return value;
            value = *number;
        }
        if (value.type == DBValue::Integer) return DBValue::real(double(value.intValue));
        return value;
    case SqlAffinity::Numeric:
    case SqlAffinity::Integer:
        if (value.type == DBValue::Text) {
            auto number = numericText(value.textValue);
            if (!number) return value;
            value = *number;
        }
        if (value.type == DBValue::Real) return integerIfExact(value.realValue);
        return value;
    }
    return value;
}

DBValue SqlValueRules::comparedAs(DBValue literal, SqlAffinity affinity) {
    switch (affinity) {
    case SqlAffinity::Blob: return literal;
    case SqlAffinity::Text: return stored(std::move(literal), affinity);
    default:
        if (literal.type == DBValue::Text)
            if (auto number = numericText(literal.textValue)) return *number;
        return literal;
    }
}

int SqlValueRules::compare(const DBValue& a, const DBValue& b) {
    if (isNumber(a) && isNumber(b)) {
        if (a.type == DBValue::Integer && b.type == DBValue::Integer)
            return a.intValue < b.intValue ? -1 : a.intValue > b.intValue ? 1 : 0;
        if (a.type == DBValue::Real && b.type == DBValue::Real)
            return a.realValue < b.realValue ? -1 : a.realValue > b.realValue ? 1 : 0;
        return a.type == DBValue::Integer ? compareIntegerReal(a.intValue, b.realValue)
                                          : -compareIntegerReal(b.intValue, a.realValue);
    }
    if (isNumber(a) != isNumber(b)) return isNumber(a) ? -1 : 1;
    int compared = a.textValue.compare(b.textValue);
    return compared < 0 ? -1 : compared > 0 ? 1 : 0;
}

} // namespace vesk::stdlib
