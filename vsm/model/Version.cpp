/*
 * Parses, prints and orders semantic versions. Parsing cuts the text from the right, first the
 * build and then the prerelease, and what remains must be exactly three numbers. Equality and
 * ordering both go through comparePrerelease, which compares the identifier lists piece by piece,
 * so the two operators agree on which versions are equal. Malformed or overflowing input gives
 * nullopt, not an exception.
 */
#include "vsm/model/Version.h"

#include <algorithm>
#include <string_view>

namespace vsm {

namespace {

// Keeps empty pieces: "1..2" gives "1", "", "2", and empty text gives one empty piece, so the
// result is never an empty list.
std::vector<std::string> splitDot(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '.') {
            pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects digits only; callers check with isDigits first.
std::optional<uint64_t> toNumber(const std::string& digits) {
    uint64_t value = 0;
    for (char c : digits) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161, a next digit of 5 just reaches UINT64_MAX and passes, while 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

int compareIdentifier(const std::string& a, const std::string& b) {
    bool aNumeric = isDigits(a);
    bool bNumeric = isDigits(b);
    if (aNumeric && bNumeric) {
        // Compared as numbers of any length: without leading zeros, the
        // longer digit string is the larger number, and equal lengths compare
        // digit by digit. No identifier is too large to order.
        std::string_view x(a), y(b);
        // For a string of zeros the search returns npos; min turns that into the full length,
        // leaving an empty view. "0" and "00" thus compare equal.
        x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
        y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        int order = x.compare(y);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // A numeric identifier ranks below one with other characters, so 1.0.0-1 comes before
    // 1.0.0-alpha.
    if (aNumeric) return -1;
    if (bNumeric) return 1;
    int order = a.compare(b);  // std::string compares bytes as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

Version::Version(uint64_t major, uint64_t minor, uint64_t patch, std::vector<std::string> prerelease,
                 std::string build)
    : major(major), minor(minor), patch(patch), prerelease(std::move(prerelease)), build(std::move(build)) {}

std::optional<Version> Version::parse(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' ||
                                   text[start] == '\r'))
        ++start;
    if (start == text.size()) return std::nullopt;
    if (text[start] == 'v' || text[start] == 'V') ++start;
    std::string rest = text.substr(start);

    Version version;
    // The build is cut off before the dash search, because it may hold dashes itself: in
    // "1.0.0+a-b" there is no prerelease.
    size_t plus = rest.find('+');
    if (plus != std::string::npos) {
        version.build = rest.substr(plus + 1);
        rest.resize(plus);
    }
    size_t dash = rest.find('-');
    if (dash != std::string::npos) {
        version.prerelease = splitDot(rest.substr(dash + 1));
        rest.resize(dash);
    }
    std::vector<std::string> core = splitDot(rest);
    // Also refuses a lone "v", which leaves one empty piece.
    if (core.size() != 3) return std::nullopt;
    uint64_t* fields[3] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < 3; ++i) {
        if (!isDigits(core[i])) return std::nullopt;
        auto number = toNumber(core[i]);
        if (!number) return std::nullopt;
        *fields[i] = *number;
    }
    return version;
}

std::string Version::toString() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!prerelease.empty()) {
        text += '-';
        for (size_t i = 0; i < prerelease.size(); ++i) {
            if (i) text += '.';
            text += prerelease[i];
        }
    }
    if (!build.empty()) text += "+" + build;
    return text;
}

int Version::comparePrerelease(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        int order = compareIdentifier(a[i], b[i]);
        if (order != 0) return order;
    }
    // When the shared identifiers are equal, the longer list is the higher: alpha comes before
    // alpha.1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool Version::operator==(const Version& other) const {
    return major == other.major && minor == other.minor && patch == other.patch &&
           comparePrerelease(prerelease, other.prerelease) == 0;
}

bool Version::operator<(const Version& other) const {
    if (major != other.major) return major < other.major;
    if (minor != other.minor) return minor < other.minor;
    if (patch != other.patch) return patch < other.patch;
    // A release ranks above its prereleases: 1.0.0-rc is less than 1.0.0. This needs its own case
    // because comparePrerelease would put the empty list lowest.
    if (prerelease.empty() || other.prerelease.empty()) return !prerelease.empty() && other.prerelease.empty();
    return comparePrerelease(prerelease, other.prerelease) < 0;
}

}  // namespace vsm
