/*
 * Runs ECMAScript-style regular expressions on PCRE2. The constructor translates the pattern and
 * compiles it; the instance operations first check usable(), then search through find(), which
 * turns engine errors into RegexLimitError. Operations over all matches share forEachMatch and
 * differ only in what their visitor does with the spans. Those spans belong to the thread's
 * matching state and last only until its next search, so results are copied out of them at once.
 * The static overloads take their compiled Regex from RegexCache.
 */
#include "stdlib/text/Regex.h"

// pcre2.h refuses to compile unless the code unit width is defined before it is included.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "stdlib/text/EcmaPattern.h"
#include "stdlib/text/RegexCache.h"
#include "stdlib/text/RegexTemplate.h"

namespace vesk::stdlib {

namespace {

const std::string SPECIAL_CHARS = "\\.^$|()[]{}*+?-";

// ECMAScript semantics over bytes: an unset group's back-reference matches empty, "$" only at
// the very end, "\uhhhh" escapes, "[]" and "[^]", no UTF mode that a pattern could switch on.
constexpr uint32_t ECMASCRIPT_OPTIONS = PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                                        PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP |
                                        PCRE2_NEVER_BACKSLASH_C;

// The casts fit because usable() has limited the text to INT32_MAX bytes. Group 0 is the whole
// match, and an unset group becomes an empty string: (a)|(b) on "xb" gives start 1, end 2 and
// groups "b", "", "b".
RegexMatch makeMatch(const PcreCode::Spans& spans, const std::string& text) {
    RegexMatch match;
    match.matched = true;
    match.start = static_cast<int32_t>(spans.start(0));
    match.length = static_cast<int32_t>(spans.end(0) - spans.start(0));
    match.end = match.start + match.length;
    match.value = text.substr(spans.start(0), spans.end(0) - spans.start(0));
    match.groups.reserve(spans.pairs);
    for (uint32_t group = 0; group < spans.pairs; ++group)
        match.groups.push_back(spans.isSet(group) ? text.substr(spans.start(group), spans.end(group) - spans.start(group))
                                                  : std::string());
    return match;
}

} // namespace

Regex::Regex(const std::string& pattern, const std::string& flags) : pattern(pattern), flags(flags) {
    uint32_t options = ECMASCRIPT_OPTIONS;
    for (char c : flags) {
        if (c == 'i' || c == 'I') options |= PCRE2_CASELESS;
    }
    // "o" asks for an optimised expression: the engine always compiles to machine code where
    // it can, so the letter changes nothing.
    syntaxFlags = options;
    std::optional<EcmaPattern::Translation> engineForm = EcmaPattern::translate(pattern, error);
    if (!engineForm) return;
    translated = std::move(engineForm->text);
    jit = !engineForm->refersIntoOpenGroup;
    code = std::make_unique<PcreCode>(translated, options, jit);
    if (!code->ok()) {
        error = code->error();
        code.reset();
        return;
    }
    valid = true;
}

Regex::~Regex() = default;

// Const operations may run on several threads at once, so call_once guards the lazy compile.
// Callers must have passed usable(), since `translated` is only filled for a pattern that could be
// translated.
const PcreCode& Regex::anchored() const {
    std::call_once(anchoredOnce, [this] {
        anchoredCode = std::make_unique<PcreCode>(translated, syntaxFlags | PCRE2_ANCHORED, jit);
    });
    return *anchoredCode;
}

// Anchoring both ends makes the engine backtrack until a match reaches the end of the text. With
// a|ab on "ab" a plain search stops at "a", while this variant goes on to "ab", so comparing a
// plain match's length with the text's would not do.
const PcreCode& Regex::whole() const {
    std::call_once(wholeOnce, [this] {
        wholeCode = std::make_unique<PcreCode>(translated, syntaxFlags | PCRE2_ANCHORED | PCRE2_ENDANCHORED,
                                               jit);
    });
    return *wholeCode;
}

bool Regex::find(const PcreCode& engine, const std::string& text, size_t from, uint32_t options,
                 PcreCode::Spans& spans) const {
    int outcome = engine.search(text, from, options, spans);
    // A negative outcome must not pass for "no match": the search was cut short and the answer is
    // unknown.
    if (outcome < 0) throw RegexLimitError(pattern, PcreCode::failureText(outcome));
    return outcome > 0;
}

// For a* on "baac" the visits are the empty match at 0, "aa" from 1 to 3, and the empty matches at
// 3 and 4. Each round either moves forward or asks for a non-empty match at the same place, so the
// loop ends.
template <typename Visit> void Regex::forEachMatch(const std::string& text, Visit visit) const {
    PcreCode::Spans spans;
    size_t from = 0;
    if (!find(*code, text, from, 0, spans)) return;
    while (true) {
        // Both ends are read before `visit` and the next search, which overwrites the spans.
        size_t start = spans.start(0);
        size_t end = spans.end(0);
        if (!visit(spans)) return;
        if (start != end) {
            from = end;
            if (!find(*code, text, from, 0, spans)) return;
            continue;
        }
        // After an empty match: the end of the text ends the iteration; otherwise a non-empty
        // match right there comes first, else the search resumes one byte further on.
        if (end >= text.size()) return;
        // Anchoring keeps this search from skipping ahead, and NOTEMPTY_ATSTART rejects the empty
        // match just visited. If it fails, `end + 1` is still at most the text's size because of
        // the check above.
        if (find(anchored(), text, end, PCRE2_NOTEMPTY_ATSTART, spans)) continue;
        if (!find(*code, text, end + 1, 0, spans)) return;
    }
}

bool Regex::test(const std::string& text) const {
    PcreCode::Spans spans;
    return usable(text) && find(*code, text, 0, 0, spans);
}

std::optional<RegexMatch> Regex::search(const std::string& text) const {
    PcreCode::Spans spans;
    if (!usable(text) || !find(*code, text, 0, 0, spans)) return std::nullopt;
    return makeMatch(spans, text);
}

std::optional<RegexMatch> Regex::match(const std::string& text) const {
    PcreCode::Spans spans;
    // usable() has to come first, as whole() would otherwise compile a pattern that was never
    // translated.
    if (!usable(text) || !find(whole(), text, 0, 0, spans)) return std::nullopt;
    return makeMatch(spans, text);
}

std::vector<RegexMatch> Regex::searchAll(const std::string& text) const {
    std::vector<RegexMatch> matches;
    if (!usable(text)) return matches;
    forEachMatch(text, [&](const PcreCode::Spans& spans) {
        matches.push_back(makeMatch(spans, text));
        return true;
    });
    return matches;
}

std::vector<std::string> Regex::findAll(const std::string& text) const {
    std::vector<std::string> found;
    if (!usable(text)) return found;
    forEachMatch(text, [&](const PcreCode::Spans& spans) {
        found.emplace_back(text, spans.start(0), spans.end(0) - spans.start(0));
        return true;
    });
    return found;
}

// Replaces the first match only, and inserts `replacement` literally, without the template
// expansion of replaceAll. Without a match the text comes back unchanged.
std::string Regex::replace(const std::string& text, const std::string& replacement) const {
    PcreCode::Spans spans;
    if (!usable(text) || !find(*code, text, 0, 0, spans)) return text;
    std::string out;
    out.reserve(text.size() + replacement.size());
    out.append(text, 0, spans.start(0));
    out += replacement;
    out.append(text, spans.end(0), std::string::npos);
    return out;
}

std::string Regex::replaceAll(const std::string& text, const std::string& replacement) const {
    if (!usable(text)) return text;
    std::string out;
    // Everything before this offset is already in `out`. On "a1b2" with a digit pattern the visits
    // append "a", an expansion, "b" and another expansion; the final append adds whatever is left,
    // or the whole text if nothing matched.
    size_t previousEnd = 0;
    forEachMatch(text, [&](const PcreCode::Spans& spans) {
        out.append(text, previousEnd, spans.start(0) - previousEnd);
        // Has to run before `previousEnd` is updated, because it is passed the end of the previous
        // match.
        RegexTemplate::expand(out, replacement, text, spans, previousEnd);
        previousEnd = spans.end(0);
        return true;
    });
    out.append(text, previousEnd, std::string::npos);
    return out;
}

// Splitting "a,b," at commas gives "a" and "b", with no empty piece at the end, but ",a" keeps its
// empty first piece. A positive limit cuts the list off and drops the rest: "a,b,c" with limit 2
// gives "a" and "b". Zero or a negative limit means no cap.
std::vector<std::string> Regex::split(const std::string& text, int32_t limit) const {
    // Empty text yields one empty piece, even if the pattern could match it.
    if (!usable(text) || text.empty()) return {text};
    std::vector<std::string> pieces;
    size_t previousEnd = 0;
    bool stopped = false;
    auto add = [&](size_t from, size_t to) {
        pieces.emplace_back(text, from, to - from);
        if (limit > 0 && static_cast<int64_t>(pieces.size()) >= limit) stopped = true;
    };
    forEachMatch(text, [&](const PcreCode::Spans& spans) {
        add(previousEnd, spans.start(0));
        previousEnd = spans.end(0);
        return !stopped;
    });
    // The rest after the last match, only when it is not empty (the whole text without a match).
    if (!stopped && (previousEnd < text.size() || pieces.empty())) add(previousEnd, text.size());
    return pieces;
}

// Puts a backslash before each character of SPECIAL_CHARS, so "a.b" becomes "a\.b". Twice the
// input size covers the case where every character needs one.
std::string Regex::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (c != '\0' && SPECIAL_CHARS.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// The static forms take the pattern before the text. An invalid pattern raises no error here: it
// gives the instance method's no-match result, such as false, an empty list or the unchanged text.
bool Regex::test(const std::string& pattern, const std::string& text, const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->test(text);
}

std::optional<RegexMatch> Regex::match(const std::string& pattern, const std::string& text, const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->match(text);
}

std::optional<RegexMatch> Regex::search(const std::string& pattern, const std::string& text,
                                        const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->search(text);
}

std::vector<std::string> Regex::findAll(const std::string& pattern, const std::string& text,
                                        const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->findAll(text);
}

std::string Regex::replace(const std::string& pattern, const std::string& text, const std::string& replacement,
                           const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->replace(text, replacement);
}

std::string Regex::replaceAll(const std::string& pattern, const std::string& text, const std::string& replacement,
                              const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->replaceAll(text, replacement);
}

std::vector<std::string> Regex::split(const std::string& pattern, const std::string& text, int32_t limit,
                                      const std::string& flags) {
    return RegexCache::shared().get(pattern, flags)->split(text, limit);
}

} // namespace vesk::stdlib
