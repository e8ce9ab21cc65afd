#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vesk::stdlib {

// The decoded name and value pairs of a URL query, in order; names may repeat.
class URLSearchParams {
public:
    URLSearchParams() = default;
    // Reads "a=1&b=2" (one leading '?' dropped, empty pieces skipped, '+' and %XX decoded).
    explicit URLSearchParams(const std::string& query);

    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    // Replaces the value of the first pair of that name, else appends the pair.
    void set(const std::string& name, const std::string& value);
    void deleteParam(const std::string& name);
    std::vector<std::string> keys() const;
    std::vector<std::string> values() const;
    // "a=1&b=2" with names and values percent-encoded; no leading '?'.
    std::string toString() const;

    std::vector<std::pair<std::string, std::string>> pairs;
};

} // namespace vesk::stdlib
