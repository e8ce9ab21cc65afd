/*
 * Maps a column's declared type to an affinity, converts values to what such a column stores or
 * compares with, and orders two values. Text becomes a number along one path: numericText strips
 * blanks, decimal checks the form, and sqliteDecimal computes a real without checking the form
 * again. stored and comparedAs both take that path, and realText goes the other way for text
 * columns. compare converts nothing itself, so a literal has to pass through comparedAs first.
 */
#include "stdlib/data/SqlAffinity.h"

#include "stdlib/data/SqlText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vesk::stdlib {

namespace {

constexpr double TWO_TO_63 = 9223372036854775808.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The blanks SQLite skips around a number held as text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// A real that is a whole number strictly between the 64-bit limits, as an integer.
DBValue integerIfExact(double value) {
    // The range is tested before the cast, as converting a double outside int64_t is undefined.
    // 3.0 becomes the integer 3; 3.5, 2^63 and the infinities stay real.
    if (value > -TWO_TO_63 && value < TWO_TO_63 && value == std::trunc(value))
        return DBValue::integer(static_cast<int64_t>(value));
    return DBValue::real(value);
}

// Gives the sign of integer minus real without turning the integer into a double, which would lose
// low bits above 2^53: 9007199254740993 against 9007199254740992.0 gives 1, where two doubles
// would be equal.
int compareIntegerReal(int64_t integer, double real) {
    if (real < -TWO_TO_63) return 1;
    // -2^63 still fits an int64_t and 2^63 does not, hence the strict test above and the inclusive
    // one here.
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

namespace {

// 10 to the power `exponent` (0 to 341) by squaring in long double, as SQLite computes it.
long double powerOfTen(int exponent) {
    // factor runs through 10, 10^2, 10^4, 10^8 and so on, and result takes those whose bit is set
    // in the exponent: 13 is 8 + 4 + 1, so it gives 10 * 10^4 * 10^8.
    long double factor = 10.0, result = 1.0;
    while (true) {
        if (exponent & 1) result *= factor;
        exponent >>= 1;
        if (exponent == 0) return result;
        factor *= factor;
    }
}

// SQLite's reading of a decimal number it has checked the form of: up to about 18 significant
// digits gathered in an integer, then scaled by a power of ten in long double. Not always the
// nearest double (98445376836092.195330 reads as 98445376836092.19), and the engine must read
// what SQLite reads.
double sqliteDecimal(std::string_view text) {
    constexpr int64_t LARGEST = std::numeric_limits<int64_t>::max();
    size_t at = 0;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    int64_t significand = 0;
    int shift = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        // The bound leaves room for one more digit of up to 9 without overflow. An integer digit
        // that no longer fits is dropped and counted in shift, so the magnitude is kept.
        if (significand >= (LARGEST - 9) / 10) ++shift;
        else significand = significand * 10 + (text[at] - '0');
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isDigit(text[at]); ++at) {
            if (significand < (LARGEST - 9) / 10) {
                significand = significand * 10 + (text[at] - '0');
                --shift;
            }
        }
    }
    int exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        bool down = text[++at] == '-';
        if (text[at] == '-' || text[at] == '+') ++at;
        // Stops a long exponent from overflowing int: 1e123456 runs up to 12345, is then set to
        // 10000, and still ends as infinity.
        for (; at < text.size(); ++at) exponent = exponent < 10000 ? exponent * 10 + (text[at] - '0') : 10000;
        if (down) exponent = -exponent;
    }
    exponent += shift;
    // Returned here because an integer significand cannot carry the sign of -0.0.
    if (significand == 0) return negative ? -0.0 : 0.0;
    bool divide = exponent < 0;
    exponent = std::abs(exponent);
    // Moves powers of ten into the significand while that is exact, leaving less to the rounded
    // scaling: 2.50 starts as 250 with exponent -2, becomes 25 with -1, and is then divided by 10.
    while (exponent > 0) {
        if (!divide) {
            if (significand >= LARGEST / 10) break;
            significand *= 10;
        } else {
            if (significand % 10 != 0) break;
            significand /= 10;
        }
        --exponent;
    }
    if (negative) significand = -significand;
    if (exponent == 0) return double(significand);
    if (exponent > 307) {
        if (exponent >= 342) return divide ? 0.0 * double(significand) : HUGE_VAL * double(significand);
        // The scaling is split in two, as 10^308 is near the top of a double's range: 1e-320 is
        // divided by 10^12 here and by 1e308 below.
        long double scale = powerOfTen(exponent - 308);
        double result = divide ? double(significand / scale) : double(significand * scale);
        return divide ? result / 1.0e+308 : result * 1.0e+308;
    }
    long double scale = powerOfTen(exponent);
    return divide ? double(significand / scale) : double(significand * scale);
}

} // namespace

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
    if (whole) {
        // A view need not be NUL-terminated, so strtoll gets a copy. errno is cleared first
        // because a successful call leaves it alone. 9223372036854775808 overflows and goes on to
        // be read as a real.
        std::string copy(text);
        errno = 0;
        long long integer = std::strtoll(copy.c_str(), nullptr, 10);
        if (errno != ERANGE) return DBValue::integer(integer);
    }
    return DBValue::real(sqliteDecimal(text));
}

std::optional<DBValue> SqlValueRules::numericText(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return decimal(text.substr(begin, end - begin));
}

// SQLite's own conversion ("%!.15g" of its printf), digit by digit in long double as it does:
// it rounds differently from the C library's %.15g in a few values of a thousand
// (606270048788409.5 gives 606270048788409.0, not ...410.0).
std::string SqlValueRules::realText(double value) {
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    // Covers -0.0 too. Zero has to leave here, since the loops below multiply small values until
    // they reach 1 and would not end.
    if (value == 0) return "0.0";
    std::string text;
    long double real = value;
    if (real < 0) {
        real = -real;
        text += '-';
    }
    int precision = 14;  // digits after the first
    // Half a unit in the 14th place after the first digit, 5e-15; adding it lets the later digits
    // simply be cut off.
    long double rounder = 5.0e-05;
    rounder *= 1.0e-10;
    int exponent = 0;
    long double scale = 1.0;
    while (real >= 1e100 * scale && exponent <= 350) scale *= 1e100, exponent += 100;
    while (real >= 1e10 * scale && exponent <= 350) scale *= 1e10, exponent += 10;
    while (real >= 10.0 * scale && exponent <= 350) scale *= 10.0, exponent += 1;
    real /= scale;
    while (real < 1e-8) real *= 1e8, exponent -= 8;
    while (real < 1.0) real *= 10.0, exponent -= 1;
    real += rounder;
    if (real >= 10.0) real *= 0.1, ++exponent;
    // 1e14 is written out as 100000000000000.0 and 1e15 as 1.0e+15; 0.0001 is written out and
    // 0.00001 is 1.0e-05.
    bool scientific = exponent < -4 || exponent > precision;
    int beforePoint = scientific ? 0 : exponent;
    // Turns precision into the number of places after the point, so 1234.5 may show 4 digits
    // before it and 11 after.
    if (!scientific) precision -= exponent;
    int significant = 26;
    auto digit = [&]() {
        if (significant <= 0) return '0';
        --significant;
        int d = int(real);
        real = (real - d) * 10.0;
        return char('0' + d);
    };
    if (beforePoint < 0) text += '0';
    for (; beforePoint >= 0; --beforePoint) text += digit();
    text += '.';
    // Writes the leading zeros of a small value: 0.00025 has exponent -4, so three zeros follow
    // the point before its first digit.
    for (++beforePoint; beforePoint < 0; --precision, ++beforePoint) text += '0';
    while (precision-- > 0) text += digit();
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text += '0';
    if (scientific) {
        text += exponent < 0 ? "e-" : "e+";
        exponent = std::abs(exponent);
        if (exponent >= 100) text += char('0' + exponent / 100), exponent %= 100;
        text += char('0' + exponent / 10);
        text += char('0' + exponent % 10);
    }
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
        // SQLite keeps a whole real of such a column as an integer, so -0.0 comes back as 0.0.
        if (value.type == DBValue::Real && value.realValue == 0) return DBValue::real(0.0);
        return value;
    case SqlAffinity::Numeric:
    case SqlAffinity::Integer:
        if (value.type == DBValue::Text) {
            auto number = numericText(value.textValue);
            if (!number) return value;
            value = *number;
        }
        // The text '1e3' is first the real 1000.0 and is stored as the integer 1000, while 2.5
        // stays real.
        if (value.type == DBValue::Real) return integerIfExact(value.realValue);
        return value;
    }
    return value;
}

DBValue SqlValueRules::comparedAs(DBValue literal, SqlAffinity affinity) {
    switch (affinity) {
    case SqlAffinity::Blob: return literal;
    case SqlAffinity::Text: return stored(std::move(literal), affinity);
    // Unlike in stored, a number keeps its type beside a numeric column: compare orders integers
    // and reals by value, so 5.0 already equals 5.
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
    if (a.type != b.type) return a.type == DBValue::Text ? -1 : 1;
    // Bytes compare as unsigned, so a non-ASCII UTF-8 letter comes after 'z', and a text comes
    // before any longer text it begins.
    int compared = a.textValue.compare(b.textValue);
    return compared < 0 ? -1 : compared > 0 ? 1 : 0;
}

} // namespace vesk::stdlib
