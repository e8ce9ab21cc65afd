// The text forms of DateTime: ISO text, patterns, and parsing.
#include "stdlib/system/DateTime.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string_view>

#include "stdlib/system/DecimalText.h"

namespace vesk::stdlib {

namespace {

// The ISO forms read by `parse`: a date, then optionally "T" or a blank with hours and
// minutes, optional seconds, an optional fraction and an optional zone ("Z" or ±hh[:]mm).
// The year has four digits, or more and a sign for years outside 0 to 9999, as
// `toISOString` writes them (10000, -0001) and as the expanded ISO form has them (+10000).
// Read by hand rather than by a regular expression, so long inputs cost linear time and no
// stack.
struct IsoFields {
    // Parts missing from the text keep these defaults, so a date alone means local midnight.
    int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    enum class Zone { Local, Utc, Offset } zone = Zone::Local;
    // Signed minutes east of UTC, meaningful only when the zone is Offset.
    int offsetMinutes = 0;
};

// Walks the text once with a single cursor. The helpers consume what they match, so the order of
// calls in read is the grammar itself. A reader serves one read, as nothing resets the cursor.
class IsoReader {
public:
    explicit IsoReader(std::string_view text) : text(text) {}

    // On false the fields may already be partly filled, so the caller must discard them. Only the
    // form is checked, not the ranges: month 13 is accepted here and carries over in the later
    // conversion.
    bool read(IsoFields& out) {
        if (!year(out.year) || !literal('-') || !digits(2, out.month) || !literal('-') || !digits(2, out.day))
            return false;
        if (atEnd()) return true;
        if (!literal('T') && !literal(' ')) return false;
        if (!digits(2, out.hour) || !literal(':') || !digits(2, out.minute)) return false;
        // Seconds are optional, but once the colon is there two digits must follow.
        if (literal(':') && !digits(2, out.second)) return false;
        if (literal('.')) {
            size_t start = position;
            while (!atEnd() && isDigit(text[position])) ++position;
            size_t count = position - start;
            // A point without digits after it is refused. Digits beyond the third are consumed but
            // do not count.
            if (count == 0) return false;
            // The first three digits, right-filled with zeros: ".5" is 500 ms, ".123456" 123 ms.
            for (size_t i = 0; i < 3; ++i)
                out.millisecond = out.millisecond * 10 + (i < count ? text[start + i] - '0' : 0);
        }
        if (literal('Z')) out.zone = IsoFields::Zone::Utc;
        else if (!atEnd() && (text[position] == '+' || text[position] == '-')) {
            int sign = text[position++] == '-' ? -1 : 1;
            int hours = 0, minutes = 0;
            if (!digits(2, hours)) return false;
            // The result is ignored because the colon is optional: +05:30 and +0530 both give 330
            // minutes.
            literal(':');
            if (!digits(2, minutes)) return false;
            out.zone = IsoFields::Zone::Offset;
            out.offsetMinutes = sign * (hours * 60 + minutes);
        }
        // Anything left over makes the whole text invalid, so parse can try the caller's format
        // instead.
        return atEnd();
    }

private:
    // Enough digits for every year an instant of 64-bit milliseconds reaches.
    static constexpr size_t MAX_YEAR_DIGITS = 9;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    bool year(int64_t& value) {
        int64_t sign = 1;
        if (literal('-')) sign = -1;
        else literal('+');
        size_t start = position;
        value = 0;
        // Stops after nine digits; a tenth stays unread and then fails the hyphen that read
        // expects next.
        while (!atEnd() && isDigit(text[position]) && position - start < MAX_YEAR_DIGITS)
            value = value * 10 + (text[position++] - '0');
        value *= sign;
        // The sign is not counted, so -0001 has its four digits and gives year -1.
        return position - start >= 4;
    }
    bool atEnd() const { return position == text.size(); }
    // Moves on only when the character matches. That lets callers use it both as a requirement and
    // as an optional skip.
    bool literal(char c) {
        if (atEnd() || text[position] != c) return false;
        ++position;
        return true;
    }
    bool digits(size_t count, int& value) {
        // The cursor does not pass the end of the text, so this subtraction cannot wrap.
        if (text.size() - position < count) return false;
        value = 0;
        for (size_t i = 0; i < count; ++i) {
            char c = text[position + i];
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        // Advances only after all digits matched; on failure the cursor stays put, though the
        // value may have been overwritten.
        position += count;
        return true;
    }

    // A view that owns nothing: the text given to the constructor must outlive the reader.
    std::string_view text;
    size_t position = 0;
};

// Replaces every occurrence of `token`, scanning on after each inserted number.
void replaceToken(std::string& text, std::string_view token, int64_t value, int width) {
    std::string digits;
    appendPadded(digits, value, width);
    size_t position = 0;
    while ((position = text.find(token, position)) != std::string::npos) {
        text.replace(position, token.size(), digits);
        position += digits.size();
    }
}

} // namespace

std::string DateTime::toISOString() const {
    std::tm record = calendarOf(wholeSeconds(), true);
    std::string text;
    // The length of the usual form, such as 2024-01-31T12:30:05.123Z.
    text.reserve(24);
    appendPadded(text, int64_t(record.tm_year) + 1900, 4);
    text += '-';
    appendPadded(text, record.tm_mon + 1, 2);
    text += '-';
    appendPadded(text, record.tm_mday, 2);
    text += 'T';
    appendPadded(text, record.tm_hour, 2);
    text += ':';
    appendPadded(text, record.tm_min, 2);
    text += ':';
    appendPadded(text, record.tm_sec, 2);
    text += '.';
    // Comes from the instant, since the record holds whole seconds. Both parts round down, so
    // instant -1 reads 1969-12-31T23:59:59.999Z.
    appendPadded(text, millisecond(), 3);
    text += 'Z';
    return text;
}

std::string DateTime::toString() const { return formatTokens("YYYY-MM-DD HH:mm:ss", calendar()); }

std::string DateTime::format(const std::string& pattern) const {
    std::tm record = calendar();
    if (!pattern.empty() && pattern.find('%') != std::string::npos) {
        char buffer[256];
        size_t written = std::strftime(buffer, sizeof buffer, pattern.c_str(), &record);
        // Zero from strftime can mean that the text exceeded the buffer; the pattern then goes to
        // the token form, where percent signs remain as they are.
        if (written > 0) return std::string(buffer, written);
    }
    return formatTokens(pattern, record);
}

// The milliseconds come from this value and the rest from the record, so callers must pass this
// value's own record. Tokens are case-sensitive: MM is the month, mm the minutes. Inserted numbers
// contain no letters and so cannot form another token.
std::string DateTime::formatTokens(const std::string& pattern, const std::tm& record) const {
    std::string text = pattern;
    replaceToken(text, "YYYY", int64_t(record.tm_year) + 1900, 4);
    replaceToken(text, "MM", record.tm_mon + 1, 2);
    replaceToken(text, "DD", record.tm_mday, 2);
    replaceToken(text, "HH", record.tm_hour, 2);
    replaceToken(text, "mm", record.tm_min, 2);
    replaceToken(text, "ss", record.tm_sec, 2);
    replaceToken(text, "SSS", millisecond(), 3);
    return text;
}

std::optional<DateTime> DateTime::parse(const std::string& text, const std::string& format) {
    IsoFields fields;
    // ISO text takes precedence; the format is consulted only when this reading fails.
    if (IsoReader(text).read(fields)) {
        switch (fields.zone) {
        case IsoFields::Zone::Utc:
            // The year narrows to int here, which the nine-digit limit of the reader permits.
            return DateTime(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second,
                            fields.millisecond, true);
        case IsoFields::Zone::Offset: {
            // Reads the fields as if they were UTC, then removes the offset: 02:00 at +02:00 is
            // 02:00 UTC minus 7,200,000 ms, thus midnight UTC. The value is shown in local mode,
            // and the offset itself is not kept.
            int64_t asUtc = instantOf(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second,
                                      fields.millisecond, true);
            return DateTime(asUtc - int64_t(fields.offsetMinutes) * 60'000, false);
        }
        case IsoFields::Zone::Local:
            return DateTime(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second,
                            fields.millisecond, false);
        }
    }
    if (format.empty()) return std::nullopt;
    std::tm record{};
    std::istringstream input(text);
    // Month and day names are matched in the classic locale, whatever the process's global locale
    // is.
    input.imbue(std::locale::classic());
    input >> std::get_time(&record, format.c_str());
    // Only a failed match counts; reaching the end of the text while reading is no error.
    if (input.fail()) return std::nullopt;
    // The parsed fields are taken as local time with zero milliseconds, because std::tm has no
    // fraction.
    return DateTime(instantOf(int64_t(record.tm_year) + 1900, int64_t(record.tm_mon) + 1, record.tm_mday,
                              record.tm_hour, record.tm_min, record.tm_sec, 0, false),
                    false);
}

} // namespace vesk::stdlib
