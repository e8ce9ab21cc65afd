#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::stdlib::httptext {

// The few text rules the HTTP classes share. Everything is bytes with ASCII classes.

// Every byte 'A'..'Z' lowered; other bytes unchanged.
inline std::string toLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Without leading and trailing spaces, tabs, CRs and LFs (vertical tab and form feed stay).
inline std::string_view trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

inline std::string trim(std::string_view text) { return std::string(trimmed(text)); }

// A character of a token (a header or cookie name): a letter, a digit or one of !#$%&'*+-.^_`|~.
inline bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (char allowed : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == allowed) return true;
    return false;
}

inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Position of `needle` in `text` ignoring ASCII case, or npos.
inline size_t findIgnoreCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (equalsIgnoreCase(text.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

// A length read the way strtoul reads it: leading white space, an optional sign, the leading
// digits (the rest ignored); a negative number wraps. Empty when no digit is read or the
// number does not fit in 64 bits.
inline std::optional<uint64_t> readUnsignedLoose(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        uint64_t digit = uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? uint64_t(0) - value : value;
}

// A length as the server accepts it: one or more digits and nothing else (after trimming).
inline std::optional<uint64_t> readStrictLength(std::string_view text) {
    std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : trimmed) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

enum class LengthField { Read, Unreadable, Conflicting };

// Folds one Content-Length field ("5", or a list of values "5, 5") into `length`, each value
// read by `read`: Unreadable when `read` refuses one, Conflicting when one differs from a
// value folded before (from this field or an earlier one).
template <typename Read>
LengthField foldContentLength(std::string_view value, std::optional<uint64_t>& length, Read&& read) {
    size_t pos = 0;
    for (;;) {
        size_t comma = value.find(',', pos);
        std::optional<uint64_t> one = read(value.substr(pos, comma == value.npos ? value.npos : comma - pos));
        if (!one) return LengthField::Unreadable;
        if (length && *length != *one) return LengthField::Conflicting;
        length = one;
        if (comma == std::string_view::npos) return LengthField::Read;
        pos = comma + 1;
    }
}

// CR, LF and NUL written as spaces, so that a field can neither end a line nor add one.
inline void appendLineSafe(std::string& out, std::string_view text) {
    size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\0') out[i] = ' ';
}

// True when a field line of a head has a blank between its name and the colon
// ("Content-Length : 3"). Such a line is read as one field by some parsers and as no field by
// others, so a message that holds one is refused rather than guessed at.
inline bool blankBeforeColon(std::string_view line) {
    size_t colon = line.find(':');
    return colon != std::string_view::npos && colon > 0 && (line[colon - 1] == ' ' || line[colon - 1] == '\t');
}

// True when a field line continues the one before it: obsolete line folding, a line that
// starts with a space or a tab. Readers that unfold it and readers that take it as a field of
// its own disagree on what the message says ("X: a\r\n Content-Length: 5"), so a request
// that holds one is refused.
inline bool foldedLine(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// A field line that readers may take in more than one way: folded, or with a blank before its colon.
inline bool unclearFieldLine(std::string_view line) { return foldedLine(line) || blankBeforeColon(line); }

// True when `test` holds for some line of `head` after its first.
template <typename Test> bool anyFieldLine(std::string_view head, Test&& test) {
    size_t start = head.find('\n');
    while (start != std::string_view::npos && start < head.size()) {
        size_t next = head.find('\n', start + 1);
        if (test(head.substr(start + 1, next == std::string_view::npos ? head.npos : next - start - 1))) return true;
        start = next;
    }
    return false;
}

// True when some field line of `head` (its first line passed over) has a blank before its colon.
inline bool anyBlankBeforeColon(std::string_view head) { return anyFieldLine(head, blankBeforeColon); }

// The codings of a message's Transfer-Encoding fields, folded in order ("gzip, chunked" in one
// field or over two). Only "chunked" is implemented, and only once and last.
class TransferCodings {
public:
    enum class Verdict { None, Chunked, Unimplemented, Unclear };

    void fold(std::string_view value) {
        present = true;
        size_t pos = 0;
        for (;;) {
            size_t comma = value.find(',', pos);
            std::string_view one = trimmed(value.substr(pos, comma == value.npos ? value.npos : comma - pos));
            if (!one.empty()) {
                if (lastChunked) chunkedBefore = true;
                lastChunked = equalsIgnoreCase(one, "chunked");
                if (!lastChunked) other = true;
            }
            if (comma == std::string_view::npos) return;
            pos = comma + 1;
        }
    }

    // Unclear when the body's end cannot be told: the last coding is not chunked, or chunked
    // comes twice. Unimplemented when it ends in chunked but another coding comes first.
    Verdict verdict() const {
        if (!present) return Verdict::None;
        if (!lastChunked || chunkedBefore) return Verdict::Unclear;
        return other ? Verdict::Unimplemented : Verdict::Chunked;
    }
    // A coding other than chunked was named.
    bool namesOther() const { return other; }

private:
    bool present = false;
    bool lastChunked = false;
    bool chunkedBefore = false;
    bool other = false;
};

// Calls visit(trimmedName, rawValue) for each "name: value" line of a message head after its
// first line; lines without ':' are passed over. Stops early when visit returns false.
template <typename Visit> void forEachHeadField(std::string_view head, Visit&& visit) {
    size_t start = head.find('\n');
    while (start != std::string_view::npos && start < head.size()) {
        size_t next = head.find('\n', start + 1);
        std::string_view line = head.substr(start + 1, next == std::string_view::npos ? head.npos : next - start - 1);
        start = next;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (!visit(trim(line.substr(0, colon)), line.substr(colon + 1))) return;
    }
}

} // namespace vesk::stdlib::httptext
