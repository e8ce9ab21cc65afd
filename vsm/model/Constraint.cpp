/*
 * Turns the text of a version requirement into comparators and tests versions against them. parse
 * trims the text, splits it into tokens and builds the comparators from left to right; one
 * unreadable version rejects the whole text. The trimmed text is kept beside the comparators, and
 * toString prefers it to rebuilding the requirement from them.
 */
#include "vsm/model/Constraint.h"

#include <algorithm>

namespace vsm {

namespace {

bool isTrimBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Runs of separators give no empty tokens: ">= 1.0, < 2" becomes ">=", "1.0", "<" and "2".
std::vector<std::string> tokenize(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (isSeparator(c)) {
            if (!token.empty()) tokens.push_back(std::move(token));
            // A moved-from string has an unspecified value, so it is cleared before the next token
            // is collected.
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

// "1" reads as 1.0.0 and "1.2" as 1.2.0; nothing else is completed.
std::optional<Version> parsePartialVersion(const std::string& text) {
    // A complete version is taken as it is; only after that fails do the dots decide how many
    // zeros are appended.
    if (auto version = Version::parse(text)) return version;
    auto dots = std::count(text.begin(), text.end(), '.');
    if (dots == 0) return Version::parse(text + ".0.0");
    if (dots == 1) return Version::parse(text + ".0");
    return std::nullopt;
}

std::optional<ComparatorOp> singleCharOp(char c) {
    switch (c) {
        case '>': return ComparatorOp::Greater;
        case '<': return ComparatorOp::Less;
        case '=': return ComparatorOp::Exact;
        case '^': return ComparatorOp::Caret;
        case '~': return ComparatorOp::Tilde;
        default: return std::nullopt;
    }
}

}  // namespace

Constraint::Constraint(std::vector<Comparator> comparators, std::string raw)
    : comparators(std::move(comparators)), raw(std::move(raw)) {}

Constraint Constraint::any() { return Constraint(); }

std::optional<Constraint> Constraint::parse(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isTrimBlank(text[begin])) ++begin;
    while (end > begin && isTrimBlank(text[end - 1])) --end;
    std::string trimmed = text.substr(begin, end - begin);
    // Blank text means the same as "*", and its raw text becomes "*" as well.
    if (trimmed.empty() || trimmed == "*") return any();

    std::vector<std::string> tokens = tokenize(trimmed);
    // Text made of commas alone survives the trimming but gives no tokens.
    if (tokens.empty()) return any();

    std::vector<Comparator> comparators;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // A version without an operator must match exactly: "1.2" accepts 1.2.0 and not 1.2.1.
        ComparatorOp op = ComparatorOp::Exact;
        std::string versionText;
        // A single character is the wildcard, an operator whose version is the next token, or a
        // version such as "2".
        if (token.size() == 1) {
            if (token == "*") {
                comparators.push_back(Comparator{ComparatorOp::Any, Version()});
                continue;
            }
            if (auto single = singleCharOp(token[0])) op = *single;
            else versionText = token;
        } else if (token.compare(0, 2, ">=") == 0) {
            // The two-character operators are tested before singleCharOp, which would read ">=1"
            // as > followed by "=1".
            op = ComparatorOp::GreaterEqual;
            versionText = token.substr(2);
        } else if (token.compare(0, 2, "<=") == 0) {
            op = ComparatorOp::LessEqual;
            versionText = token.substr(2);
        } else if (auto single = singleCharOp(token[0])) {
            op = *single;
            versionText = token.substr(1);
        } else if (token.compare(0, 3, "1.*") == 0) {
            // The wildcard becomes two comparators, at least 1.0.0 and below 2.0.0, which must
            // both hold.
            comparators.push_back(Comparator{ComparatorOp::GreaterEqual, Version(1, 0, 0)});
            comparators.push_back(Comparator{ComparatorOp::Less, Version(2, 0, 0)});
            continue;
        } else {
            versionText = token;
        }
        // An operator followed by a blank takes the next token as its version, and advancing `i`
        // keeps that token from being read again as a comparator of its own.
        if (versionText.empty() && i + 1 < tokens.size()) versionText = tokens[++i];
        auto version = parsePartialVersion(versionText);
        if (!version) return std::nullopt;
        comparators.push_back(Comparator{op, std::move(*version)});
    }
    return Constraint(std::move(comparators), std::move(trimmed));
}

bool Constraint::matches(const Version& version) const {
    // An empty list of comparators accepts every version.
    for (const Comparator& comparator : comparators)
        if (!comparator.matches(version)) return false;
    return true;
}

std::string Constraint::toString() const {
    // The list is printed only when no raw text was kept; its commas are separators that parse
    // understands.
    if (!raw.empty()) return raw;
    if (comparators.empty()) return "*";
    std::string text;
    for (size_t i = 0; i < comparators.size(); ++i) {
        if (i) text += ", ";
        text += comparators[i].toString();
    }
    return text;
}

}  // namespace vsm
