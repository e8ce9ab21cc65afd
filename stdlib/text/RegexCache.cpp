#include "stdlib/text/RegexCache.h"

#include "stdlib/text/PcreLibrary.h"
#include "stdlib/text/Regex.h"

namespace vesk::stdlib {

std::shared_ptr<const Regex> RegexCache::get(const std::string& pattern, const std::string& flags) {
    if (pattern.size() > MAX_CACHED_PATTERN || capacity == 0) return std::make_shared<const Regex>(pattern, flags);
    // The flags' length first, so no pattern and flags pair can spell another's key.
    std::string key = std::to_string(flags.size()) + ':' + flags + pattern;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = entries.find(key);
        if (found != entries.end()) {
            byAge.splice(byAge.begin(), byAge, found->second.age);
            return found->second.regex;
        }
    }
    // Compiled outside the lock: another thread may compile the same pattern meanwhile, and
    // the first one stored wins.
    auto compiled = std::make_shared<const Regex>(pattern, flags);
    std::lock_guard<std::mutex> guard(lock);
    auto found = entries.find(key);
    if (found != entries.end()) return found->second.regex;
    if (entries.size() >= capacity) {
        entries.erase(byAge.back());
        byAge.pop_back();
    }
    byAge.push_front(key);
    entries.emplace(std::move(key), Entry{compiled, byAge.begin()});
    return compiled;
}

size_t RegexCache::size() const {
    std::lock_guard<std::mutex> guard(lock);
    return entries.size();
}

RegexCache& RegexCache::shared() {
    // The engine's library is made first so that it is torn down after the expressions held here.
    PcreLibrary::shared();
    static RegexCache cache;
    return cache;
}

} // namespace vesk::stdlib
