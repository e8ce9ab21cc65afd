/*
 * Splits a route's pattern once, at construction, so that a match only has to split the request
 * path the same way and compare the two segment by segment.
 */
#include "stdlib/net/HttpRoute.h"
#include "stdlib/net/HttpText.h"
#include "stdlib/net/Url.h"

namespace vesk::stdlib {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Skips empty pieces: "/a//b/" gives "a" and "b", and "/" gives none.
        if (slash > start) segments.emplace_back(path, start, slash - start);
        start = slash + 1;
    }
    return segments;
}

// Splits the member, as the parameter is already moved from; `pattern` must stay declared before
// `segments`.
HttpRoute::HttpRoute(std::string method, std::string pattern)
    : method(httptext::toLower(std::move(method))), pattern(std::move(pattern)), segments(splitPath(this->pattern)) {
    if (!segments.empty() && segments.back() == "*") {
        segments.pop_back();
        wildcard = true;
    }
}

bool HttpRoute::match(const std::string& requestMethod, const std::string& path,
                      std::unordered_map<std::string, std::string>& params) const {
    if (method != "*" && method != "any" && !httptext::equalsIgnoreCase(requestMethod, method)) return false;
    std::vector<std::string> parts = splitPath(path);
    // Also keeps parts[i] in range below.
    if (wildcard ? parts.size() < segments.size() : parts.size() != segments.size()) return false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        // Decoded after the split, so "%2F" stays inside its segment. Captures remain in `params`
        // if a later segment fails; dispatch passes a fresh map per route.
        if (!segment.empty() && segment.front() == ':') params[segment.substr(1)] = Url::decode(parts[i]);
        else if (segment != parts[i]) return false;
    }
    return true;
}

} // namespace vesk::stdlib
