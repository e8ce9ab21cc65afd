#include "stdlib/text/Regex.h"

#include <iterator>

#include "stdlib/text/RegexBudget.h"
#include "stdlib/text/RegexWorker.h"

namespace vesk::stdlib {

namespace {

using Results = std::match_results<BudgetIterator>;
using MatchIterator = std::regex_iterator<BudgetIterator>;
using TokenIterator = std::regex_token_iterator<BudgetIterator>;

const std::string specialChars = "\\.^$|()[]{}*+?-";

BudgetIterator begin(const std::string& text) { return BudgetIterator(text.data()); }
BudgetIterator end(const std::string& text) { return BudgetIterator(text.data() + text.size()); }

std::string piece(const std::sub_match<BudgetIterator>& sub) {
    if (!sub.matched)
        return {};
    return std::string(sub.first.base(), sub.second.base());
}

RegexMatch makeMatch(const Results& results, const std::string& text) {
    RegexMatch match;
    match.matched = true;
    match.value = piece(results[0]);
    match.start = static_cast<int32_t>(results[0].first.base() - text.data());
    match.length = static_cast<int32_t>(match.value.size());
    match.end = match.start + match.length;
    for (size_t i = 0; i < results.size(); ++i)
        match.groups.push_back(piece(results[i]));
    return match;
}

} // namespace

Regex::Regex(const std::string& pattern, const std::string& flags) : pattern(pattern), flags(flags) {
    auto options = std::regex::ECMAScript;
    for (char c : flags) {
        if (c == 'i' || c == 'I') options |= std::regex::icase;
        if (c == 'o' || c == 'O') options |= std::regex::optimize;
    }
    syntaxFlags = static_cast<uint32_t>(options);
    if (pattern.size() > MAX_PATTERN_LENGTH) {
        error = "Pattern too long";
        return;
    }
    auto compile = [&] {
        try {
            compiled = std::regex(pattern, options);
            valid = true;
        } catch (const std::regex_error& failure) {
            error = failure.what();
        }
    };
    // The compiler recurses once per nesting level: long patterns compile on the worker's stack.
    if (pattern.size() <= RegexWorker::INLINE_PATTERN_LIMIT)
        compile();
    else if (!RegexWorker::runOnWorker(compile))
        error = "Pattern too complex";
}

bool Regex::test(const std::string& text) const {
    if (!usable(text))
        return false;
    bool found = false;
    RegexWorker::run(text.size(), pattern.size(), [&] { found = std::regex_search(begin(text), end(text), compiled); });
    return found;
}

std::optional<RegexMatch> Regex::search(const std::string& text) const {
    if (!usable(text))
        return std::nullopt;
    std::optional<RegexMatch> result;
    RegexWorker::run(text.size(), pattern.size(), [&] {
        Results results;
        if (std::regex_search(begin(text), end(text), results, compiled))
            result = makeMatch(results, text);
    });
    return result;
}

std::optional<RegexMatch> Regex::match(const std::string& text) const {
    if (!usable(text))
        return std::nullopt;
    std::optional<RegexMatch> result;
    RegexWorker::run(text.size(), pattern.size(), [&] {
        Results results;
        if (std::regex_match(begin(text), end(text), results, compiled))
            result = makeMatch(results, text);
    });
    return result;
}

std::vector<RegexMatch> Regex::searchAll(const std::string& text) const {
    if (!usable(text))
        return {};
    std::vector<RegexMatch> matches;
    bool finished = RegexWorker::run(text.size(), pattern.size(), [&] {
        for (MatchIterator it(begin(text), end(text), compiled), last; it != last; ++it)
            matches.push_back(makeMatch(*it, text));
    });
    if (!finished)
        return {};
    return matches;
}

std::vector<std::string> Regex::findAll(const std::string& text) const {
    if (!usable(text))
        return {};
    std::vector<std::string> found;
    bool finished = RegexWorker::run(text.size(), pattern.size(), [&] {
        for (MatchIterator it(begin(text), end(text), compiled), last; it != last; ++it)
            found.push_back(piece((*it)[0]));
    });
    if (!finished)
        return {};
    return found;
}

std::string Regex::replace(const std::string& text, const std::string& replacement) const {
    std::optional<RegexMatch> first = search(text);
    if (!first)
        return text;
    std::string out;
    out.reserve(text.size() + replacement.size());
    out.append(text, 0, static_cast<size_t>(first->start));
    out += replacement;
    out.append(text, static_cast<size_t>(first->end), std::string::npos);
    return out;
}

std::string Regex::replaceAll(const std::string& text, const std::string& replacement) const {
    if (!usable(text))
        return text;
    std::string out;
    bool finished = RegexWorker::run(text.size(), pattern.size(), [&] {
        const char* rest = text.data();
        for (MatchIterator it(begin(text), end(text), compiled), last; it != last; ++it) {
            const Results& results = *it;
            out.append(results.prefix().first.base(), results.prefix().second.base());
            results.format(std::back_inserter(out), replacement.data(), replacement.data() + replacement.size());
            rest = results[0].second.base();
        }
        out.append(rest, text.data() + text.size());
    });
    if (!finished)
        return text;
    return out;
}

std::vector<std::string> Regex::split(const std::string& text, int32_t limit) const {
    if (!usable(text) || text.empty())
        return {text};
    std::vector<std::string> pieces;
    bool finished = RegexWorker::run(text.size(), pattern.size(), [&] {
        int32_t count = 0;
        for (TokenIterator it(begin(text), end(text), compiled, -1), last; it != last; ++it) {
            if (limit > 0 && count >= limit - 1) {
                pieces.push_back(piece(*it));
                break;
            }
            pieces.push_back(piece(*it));
            ++count;
        }
    });
    if (!finished)
        return {text};
    return pieces;
}

std::string Regex::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (c != '\0' && specialChars.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

bool Regex::test(const std::string& pattern, const std::string& text, const std::string& flags) {
    return Regex(pattern, flags).test(text);
}

std::optional<RegexMatch> Regex::match(const std::string& pattern, const std::string& text, const std::string& flags) {
    return Regex(pattern, flags).match(text);
}

std::optional<RegexMatch> Regex::search(const std::string& pattern, const std::string& text,
                                        const std::string& flags) {
    return Regex(pattern, flags).search(text);
}

std::vector<std::string> Regex::findAll(const std::string& pattern, const std::string& text,
                                        const std::string& flags) {
    return Regex(pattern, flags).findAll(text);
}

std::string Regex::replace(const std::string& pattern, const std::string& text, const std::string& replacement,
                           const std::string& flags) {
    return Regex(pattern, flags).replace(text, replacement);
}

std::string Regex::replaceAll(const std::string& pattern, const std::string& text, const std::string& replacement,
                              const std::string& flags) {
    return Regex(pattern, flags).replaceAll(text, replacement);
}

std::vector<std::string> Regex::split(const std::string& pattern, const std::string& text, int32_t limit,
                                      const std::string& flags) {
    return Regex(pattern, flags).split(text, limit);
}

} // namespace vesk::stdlib
