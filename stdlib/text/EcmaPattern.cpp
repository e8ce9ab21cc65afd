#include "stdlib/text/EcmaPattern.h"

#include <cstring>
#include <vector>

namespace vesk::stdlib {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Escape letters that keep their PCRE2 meaning, which is also their ECMAScript meaning.
// (\b inside a class is the backspace in both; \c, \x and \u are handled apart.)
bool sharedEscape(char letter) { return std::strchr("dDwWsSbBfnrtk", letter) != nullptr; }

class Translator {
public:
    Translator(const std::string& pattern, std::string& error) : in(pattern), error(error) {
        // Without named groups "\k" is the letter k.
        for (size_t at = pattern.find("(?<"); at != std::string::npos; at = pattern.find("(?<", at + 1))
            if (at + 3 < pattern.size() && pattern[at + 3] != '=' && pattern[at + 3] != '!') namedGroups = true;
    }

    std::optional<EcmaPattern::Translation> run() {
        out.reserve(in.size() + in.size() / 4);
        while (i < in.size()) {
            char c = in[i];
            if (c == '\\') {
                if (!escape()) return std::nullopt;
            } else if (inClass) {
                if (c == ']') inClass = false;
                // "[:alpha:]" and the like are PCRE2's; in ECMAScript "[" is an ordinary member.
                if (c == '[') out += '\\';
                out += c;
                ++i;
            } else if (c == '[') {
                inClass = true;
                out += c;
                ++i;
                // "[]" and "[^]" keep their ECMAScript meaning (PCRE2_ALLOW_EMPTY_CLASS).
                if (i < in.size() && in[i] == '^') out += in[i++];
            } else if (c == '(') {
                if (!group()) return std::nullopt;
            } else if (c == ')') {
                if (!openGroups.empty()) openGroups.pop_back();
                out += c;
                ++i;
            } else if (c == '*' || c == '+' || c == '?') {
                out += c;
                ++i;
                if (!afterQuantifier()) return std::nullopt;
            } else if (c == '{' && quantifierLength() > 0) {
                size_t length = quantifierLength();
                out.append(in, i, length);
                i += length;
                if (!afterQuantifier()) return std::nullopt;
            } else {
                out += c;
                ++i;
            }
        }
        return EcmaPattern::Translation{std::move(out), refersIntoOpenGroup};
    }

private:
    const std::string& in;
    std::string& error;
    std::string out;
    size_t i = 0;
    bool inClass = false;
    bool namedGroups = false;
    // Each open group's capture number (0 for groups that capture nothing) and name.
    struct OpenGroup {
        unsigned number;
        std::string name;
    };
    std::vector<OpenGroup> openGroups;
    unsigned captureCount = 0;
    bool refersIntoOpenGroup = false;

    void noteReference(unsigned number, const std::string& name) {
        for (const OpenGroup& open : openGroups)
            if ((number != 0 && open.number == number) || (!name.empty() && open.name == name))
                refersIntoOpenGroup = true;
    }

    // The length of a well-formed {n}, {n,} or {n,m} at the position, else 0 (a literal "{").
    size_t quantifierLength() const {
        size_t j = i + 1;
        size_t digits = 0;
        while (j < in.size() && isDigit(in[j])) ++j, ++digits;
        if (digits == 0) return 0;
        if (j < in.size() && in[j] == ',') {
            ++j;
            while (j < in.size() && isDigit(in[j])) ++j;
        }
        return j < in.size() && in[j] == '}' ? j + 1 - i : 0;
    }

    // A quantifier may be followed by "?" (lazy) but not by "+": "a*+" is PCRE2's possessive
    // form and an error in ECMAScript.
    bool afterQuantifier() {
        if (i < in.size() && in[i] == '?') out += in[i++];
        if (i < in.size() && in[i] == '+') {
            error = "nothing to repeat";
            return false;
        }
        return true;
    }

    bool group() {
        // "(*" starts a PCRE2 verb; after "(?" only the ECMAScript group forms are known.
        if (i + 1 < in.size() && in[i + 1] == '*') {
            error = "nothing to repeat";
            return false;
        }
        if (i + 1 >= in.size() || in[i + 1] != '?') {
            openGroups.push_back({++captureCount, std::string()});
            out += in[i++];
            return true;
        }
        std::string rest = in.substr(i + 2, 2);
        size_t length = 0;
        if (!rest.empty() && (rest[0] == ':' || rest[0] == '=' || rest[0] == '!')) length = 3;
        else if (rest == "<=" || rest == "<!") length = 4;
        else if (rest.size() == 2 && rest[0] == '<' && (isAsciiLetter(rest[1]) || rest[1] == '_' || rest[1] == '$'))
            length = 3; // a named group; the name follows
        if (length == 0) {
            error = "invalid group";
            return false;
        }
        if (rest[0] == '<' && length == 3) {
            size_t close = in.find('>', i + 3);
            std::string name = close == std::string::npos ? std::string() : in.substr(i + 3, close - i - 3);
            openGroups.push_back({++captureCount, std::move(name)});
        } else {
            openGroups.push_back({0, std::string()});
        }
        out.append(in, i, length);
        i += length;
        return true;
    }

    // At a backslash outside a class: a numbered or (with named groups) named back-reference.
    void noteBackReference() {
        char letter = in[i + 1];
        if (letter >= '1' && letter <= '9') {
            unsigned number = 0;
            for (size_t j = i + 1; j < in.size() && isDigit(in[j]) && number < 100000; ++j)
                number = number * 10 + unsigned(in[j] - '0');
            noteReference(number, std::string());
        } else if (letter == 'k' && namedGroups && i + 2 < in.size() && in[i + 2] == '<') {
            size_t close = in.find('>', i + 3);
            if (close != std::string::npos) noteReference(0, in.substr(i + 3, close - i - 3));
        }
    }

    bool escape() {
        if (i + 1 >= in.size()) {
            error = "\\ at end of pattern";
            return false;
        }
        char letter = in[i + 1];
        if (letter == 'v') { // vertical tab; PCRE2's \v is a class of vertical space
            out += "\\x0b";
            i += 2;
        } else if (letter == 'c') {
            // \c and a letter is a control character; otherwise the backslash is literal.
            if (i + 2 < in.size() && isAsciiLetter(in[i + 2])) {
                out.append(in, i, 3);
                i += 3;
            } else {
                out += "\\\\";
                i += 1;
            }
        } else if (letter == 'x') {
            // \x and two hexadecimal digits; otherwise the letter x.
            if (i + 3 < in.size() && isHex(in[i + 2]) && isHex(in[i + 3])) {
                out.append(in, i, 4);
                i += 4;
            } else {
                out += 'x';
                i += 2;
            }
        } else if (letter == 'u') {
            // \u and four hexadecimal digits (PCRE2_ALT_BSUX reads them); otherwise the letter u.
            bool four = i + 5 < in.size() && isHex(in[i + 2]) && isHex(in[i + 3]) && isHex(in[i + 4]) &&
                        isHex(in[i + 5]);
            if (four) {
                out.append(in, i, 6);
                i += 6;
            } else {
                out += 'u';
                i += 2;
            }
        } else if (letter == 'B' && inClass) {
            out += 'B';
            i += 2;
        } else if (isAsciiLetter(letter) && (!sharedEscape(letter) || (letter == 'k' && !namedGroups))) {
            out += letter; // an identity escape
            i += 2;
        } else {
            if (!inClass) noteBackReference();
            out.append(in, i, 2); // digits (back-references), punctuation and shared letters
            i += 2;
        }
        return true;
    }
};

} // namespace

std::optional<EcmaPattern::Translation> EcmaPattern::translate(const std::string& pattern, std::string& error) {
    return Translator(pattern, error).run();
}

} // namespace vesk::stdlib
