#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "stdlib/text/RegexMatch.h"

namespace vesk::stdlib {

// One compiled ECMAScript regular expression over bytes, immutable after construction. A
// pattern that does not compile leaves `valid` false and the compiler's message in `error`;
// every operation then gives its no-match result. Matching runs under a step and stack
// budget (RegexWorker); a match that exceeds it also gives the no-match result.
class Regex {
public:
    // Patterns longer than this are refused instead of compiled.
    static constexpr size_t MAX_PATTERN_LENGTH = 65536;

    std::string pattern;
    std::string flags;
    bool valid = false;
    std::string error;
    std::regex compiled{std::regex::ECMAScript};
    uint32_t syntaxFlags = 0;

    Regex(const std::string& pattern, const std::string& flags);

    bool test(const std::string& text) const;
    std::optional<RegexMatch> search(const std::string& text) const;
    std::optional<RegexMatch> match(const std::string& text) const;
    std::vector<RegexMatch> searchAll(const std::string& text) const;
    std::vector<std::string> findAll(const std::string& text) const;
    std::string replace(const std::string& text, const std::string& replacement) const;
    std::string replaceAll(const std::string& text, const std::string& replacement) const;
    std::vector<std::string> split(const std::string& text, int32_t limit) const;

    static std::string escape(const std::string& text);

    static bool test(const std::string& pattern, const std::string& text, const std::string& flags);
    static std::optional<RegexMatch> match(const std::string& pattern, const std::string& text,
                                           const std::string& flags);
    static std::optional<RegexMatch> search(const std::string& pattern, const std::string& text,
                                            const std::string& flags);
    static std::vector<std::string> findAll(const std::string& pattern, const std::string& text,
                                            const std::string& flags);
    static std::string replace(const std::string& pattern, const std::string& text, const std::string& replacement,
                               const std::string& flags);
    static std::string replaceAll(const std::string& pattern, const std::string& text,
                                  const std::string& replacement, const std::string& flags);
    static std::vector<std::string> split(const std::string& pattern, const std::string& text, int32_t limit,
                                          const std::string& flags);

private:
    // Offsets must fit the 32-bit fields of RegexMatch.
    bool usable(const std::string& text) const { return valid && text.size() <= INT32_MAX; }
};

} // namespace vesk::stdlib
