/*
 * Picks the candidate closest to a misspelt name, ignoring letter case. A first pass looks for a
 * name that differs at most in case; the second measures edit distances under a limit that grows
 * with the name's length.
 */
#include "checker/NearestName.h"

#include <algorithm>
#include <cctype>

namespace vesk {

namespace {

// tolower is undefined for negative values other than EOF, which a plain char may hold.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Levenshtein distance, given up once every path exceeds `limit` (then limit + 1).
size_t editDistance(std::string_view a, std::string_view b, size_t limit) {
    // The distance is at least the difference in length.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row serves the whole table, so the upper-left value is kept before it is
        // overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        size_t best = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t substitute = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        // Later rows cannot fall below this row's minimum.
        if (best > limit) return limit + 1;
    }
    return row[b.size()];
}

} // namespace

std::string nearestName(std::string_view wanted, const std::vector<std::string_view>& candidates) {
    for (std::string_view candidate : candidates)
        if (sameIgnoringCase(wanted, candidate)) return std::string(candidate);
    // 7 letters allow 3 edits, 4 allow 2.
    const size_t limit = std::max<size_t>(1, (wanted.size() + 2) / 3);
    std::string_view best;
    // Starting at limit + 1 rejects abandoned candidates.
    size_t bestDistance = limit + 1;
    for (std::string_view candidate : candidates) {
        size_t distance = editDistance(wanted, candidate, limit);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return std::string(best);
}

} // namespace vesk
