#pragma once

#include <stdexcept>
#include <string>

namespace vesk::stdlib {

// A search that ran out of the engine's limits even after the retry with larger ones. It is
// raised rather than read as "no match", which would be a wrong answer.
class RegexLimitError : public std::runtime_error {
public:
    RegexLimitError(const std::string& pattern, const std::string& limit)
        : std::runtime_error("regex " + shown(pattern) + " gave up the search: " + limit), limit(limit) {}

    // The engine's own words for the limit ("match limit exceeded", ...).
    std::string limit;

private:
    static std::string shown(const std::string& pattern) {
        constexpr size_t MAX_SHOWN = 200;
        if (pattern.size() <= MAX_SHOWN) return "/" + pattern + "/";
        return "/" + pattern.substr(0, MAX_SHOWN) + "/...";
    }
};

} // namespace vesk::stdlib
