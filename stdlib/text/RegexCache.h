#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vesk::stdlib {

class Regex;

// The expressions the one-shot functions (`test`, `findAll`, ... given a pattern text) compiled
// last, so a pattern written in a loop is compiled once and not on every call. A compiled
// expression is immutable, so one entry serves every thread. Holds at most `capacity` entries
// and drops the one used longest ago; a caller keeps the expression it got alive while it uses it.
class RegexCache {
public:
    static constexpr size_t DEFAULT_CAPACITY = 256;
    // Patterns longer than this are compiled each time: they are rarely repeated, and keeping
    // them would let a few hold a lot of memory.
    static constexpr size_t MAX_CACHED_PATTERN = 4096;

    explicit RegexCache(size_t capacity = DEFAULT_CAPACITY) : capacity(capacity) {}

    // The compiled form of `pattern` with `flags`, compiled now if it is not held.
    std::shared_ptr<const Regex> get(const std::string& pattern, const std::string& flags);
    size_t size() const;

    // The cache the module functions share.
    static RegexCache& shared();

private:
    struct Entry {
        std::shared_ptr<const Regex> regex;
        std::list<std::string>::iterator age;
    };
    size_t capacity;
    mutable std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
    std::list<std::string> byAge; // most recently used first
};

} // namespace vesk::stdlib
