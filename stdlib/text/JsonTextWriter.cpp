#include "stdlib/text/JsonTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vesk::stdlib {

void JsonTextWriter::newLine(size_t level) {
    if (indent <= 0) return;
    int64_t width = static_cast<int64_t>(indent) * static_cast<int64_t>(level);
    if (width > INT32_MAX) throw std::length_error("JSON indentation too large");
    out += '\n';
    out.append(static_cast<size_t>(width), ' ');
}

// An element of an array starts its own line; a member's value follows its key.
void JsonTextWriter::beforeValue() {
    if (levels.empty()) return;
    Level& level = levels.back();
    if (level.afterKey) {
        level.afterKey = false;
        return;
    }
    if (level.count++ > 0) out += ',';
    newLine(levels.size());
}

void JsonTextWriter::key(std::string_view name) {
    Level& level = levels.back();
    if (level.count++ > 0) out += ',';
    newLine(levels.size());
    writeString(out, name);
    out += ':';
    if (indent > 0) out += ' ';
    level.afterKey = true;
}

void JsonTextWriter::open(char bracket) {
    beforeValue();
    out += bracket;
    levels.push_back({});
}

void JsonTextWriter::close(char bracket) {
    bool empty = levels.back().count == 0;
    levels.pop_back();
    if (!empty) newLine(levels.size());
    out += bracket;
}

void JsonTextWriter::writeString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t run = 0; // start of the bytes still to copy unchanged
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void JsonTextWriter::writeNumber(std::string& out, double number) {
    // JSON has no NaN or infinity; they are written as null, which reads back.
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char buffer[40];
    if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
        auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number)); // -0.0 gives 0
        out.append(buffer, written.ptr);
        return;
    }
    // The shortest digits that read back as the same double, laid out as %g lays them out:
    // fixed notation for decimal exponents from -4 to 16, else "d.ddde+XX".
    auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    size_t e = text.find('e');
    // The text is not NUL-terminated: read the exponent within it, never past its end.
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText[0] == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (exponent < -4 || exponent > 16) {
        out.append(text);
        return;
    }
    bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    if (negative) out += '-';
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        return;
    }
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole, std::string::npos);
}

} // namespace vesk::stdlib
