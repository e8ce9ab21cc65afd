/*
 * Walks a replacement template once from left to right and appends its expansion to the caller's
 * string, copying ordinary characters and replacing the "$" forms with text cut out by the match's
 * spans.
 */
#include "stdlib/text/RegexTemplate.h"

namespace vesk::stdlib {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The pair count is tested before isSet, so a number past the last group, such as 12 for a pattern
// with one group, appends nothing and is never looked up.
void appendGroup(std::string& out, std::string_view text, const PcreCode::Spans& match, size_t group) {
    if (group >= match.pairs || !match.isSet(static_cast<uint32_t>(group))) return;
    out.append(text.substr(match.start(static_cast<uint32_t>(group)),
                           match.end(static_cast<uint32_t>(group)) - match.start(static_cast<uint32_t>(group))));
}

} // namespace

void RegexTemplate::expand(std::string& out, std::string_view replacement, std::string_view text,
                           const PcreCode::Spans& match, size_t previousEnd) {
    for (size_t i = 0; i < replacement.size(); ++i) {
        char c = replacement[i];
        // A "$" in last place has no next character to read, so it is copied as it stands.
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (next == '&') {
            appendGroup(out, text, match, 0);
            ++i;
        } else if (next == '`') {
            out.append(text.substr(previousEnd, match.start(0) - previousEnd));
            ++i;
        } else if (next == '\'') {
            out.append(text.substr(match.end(0)));
            ++i;
        } else if (isDigit(next)) {
            size_t group = static_cast<size_t>(next - '0');
            ++i;
            // At most two digits are taken: "$105" is group 10 followed by a literal 5, and "$01"
            // is group 1.
            if (i + 1 < replacement.size() && isDigit(replacement[i + 1])) {
                group = group * 10 + static_cast<size_t>(replacement[i + 1] - '0');
                ++i;
            }
            appendGroup(out, text, match, group);
        } else {
            out += '$'; // the next character is read as ordinary text
        }
    }
}

} // namespace vesk::stdlib
