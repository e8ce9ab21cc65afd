/*
 * Decides whether a version satisfies a single operator and version pair, and prints that pair.
 * Comparator::matches first settles the wildcard and pre-releases, then compares directly or hands
 * ^ and ~ to helpers that check a lower and an upper bound.
 */
#include "vsm/model/Comparator.h"

namespace vsm {

namespace {

// Upper bounds of ^ and ~ are releases; a number that cannot grow gives no bound.
bool belowRelease(const Version& v, uint64_t major, uint64_t minor) {
    return v < Version(major, minor, 0);
}

// The leftmost number that is not zero must stay the same: ^1.2.3 ends below 2.0.0, ^0.2.3 below
// 0.3.0, and ^0.0.3 accepts 0.0.3 alone. The UINT64_MAX tests come first because adding 1 would
// wrap to 0 and refuse everything.
bool caretMatches(const Version& v, const Version& c) {
    if (v < c) return false;
    if (c.major != 0) return c.major == UINT64_MAX || belowRelease(v, c.major + 1, 0);
    if (c.minor != 0) return c.minor == UINT64_MAX || belowRelease(v, 0, c.minor + 1);
    return v == c;
}

// Only the patch number may grow: ~1.2.3 accepts 1.2.3 and later releases below 1.3.0.
bool tildeMatches(const Version& v, const Version& c) {
    if (v < c) return false;
    if (c.minor == UINT64_MAX) return v.major == c.major;
    return belowRelease(v, c.major, c.minor + 1);
}

const char* symbol(ComparatorOp op) {
    switch (op) {
        case ComparatorOp::Exact: return "=";
        case ComparatorOp::Greater: return ">";
        case ComparatorOp::GreaterEqual: return ">=";
        case ComparatorOp::Less: return "<";
        case ComparatorOp::LessEqual: return "<=";
        case ComparatorOp::Caret: return "^";
        case ComparatorOp::Tilde: return "~";
        case ComparatorOp::Any: return "*";
    }
    return "*";
}

}  // namespace

bool Comparator::matches(const Version& v) const {
    // Answered before the pre-release rule, so "*" accepts pre-releases too.
    if (op == ComparatorOp::Any) return true;
    // A pre-release only matches a comparator on the same release numbers,
    // unless the comparator itself names a pre-release.
    if (!v.prerelease.empty() && version.prerelease.empty() &&
        (v.major != version.major || v.minor != version.minor || v.patch != version.patch))
        return false;
    switch (op) {
        case ComparatorOp::Exact: return v == version;
        case ComparatorOp::Greater: return !(v < version) && !(v == version);
        case ComparatorOp::GreaterEqual: return !(v < version);
        case ComparatorOp::Less: return v < version;
        case ComparatorOp::LessEqual: return v < version || v == version;
        case ComparatorOp::Caret: return caretMatches(v, version);
        case ComparatorOp::Tilde: return tildeMatches(v, version);
        case ComparatorOp::Any: return true;
    }
    return false;
}

std::string Comparator::toString() const {
    if (op == ComparatorOp::Any) return "*";
    return symbol(op) + version.toString();
}

}  // namespace vsm
