/*
 * Splits a query into name and value pairs, looks them up and edits them, and joins them again.
 * Text is decoded on the way in and encoded on the way out, so the stored pairs and the names
 * given to the methods are plain text.
 */
#include "stdlib/net/URLSearchParams.h"
#include "stdlib/net/Url.h"

#include <algorithm>

namespace vesk::stdlib {

URLSearchParams::URLSearchParams(const std::string& query) {
    std::string_view rest(query);
    if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        // Without a further '&', substr takes all that is left and the next line empties `rest`,
        // which ends the loop.
        std::string_view piece = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (piece.empty()) continue;
        // The first '=' splits, so "a=b=c" gives "a" and "b=c". Splitting comes before decoding,
        // which keeps an escaped "%3D" or "%26" inside its name or value.
        size_t equals = piece.find('=');
        if (equals == std::string_view::npos) pairs.emplace_back(Url::decode(std::string(piece)), std::string());
        else
            pairs.emplace_back(Url::decode(std::string(piece.substr(0, equals))),
                               Url::decode(std::string(piece.substr(equals + 1))));
    }
}

std::string URLSearchParams::get(const std::string& name) const {
    for (const auto& pair : pairs)
        if (pair.first == name) return pair.second;
    return std::string();
}

bool URLSearchParams::has(const std::string& name) const {
    for (const auto& pair : pairs)
        if (pair.first == name) return true;
    return false;
}

void URLSearchParams::set(const std::string& name, const std::string& value) {
    for (auto& pair : pairs)
        if (pair.first == name) {
            // Later pairs of the same name stay: set("a", "3") on "a=1&a=2" leaves "a=3&a=2".
            pair.second = value;
            return;
        }
    pairs.emplace_back(name, value);
}

void URLSearchParams::deleteParam(const std::string& name) {
    // Removes every pair of that name; the others keep their order.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; }),
                pairs.end());
}

std::vector<std::string> URLSearchParams::keys() const {
    std::vector<std::string> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) out.push_back(pair.first);
    return out;
}

std::vector<std::string> URLSearchParams::values() const {
    std::vector<std::string> out;
    out.reserve(pairs.size());
    for (const auto& pair : pairs) out.push_back(pair.second);
    return out;
}

std::string URLSearchParams::toString() const {
    std::string out;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& pair = pairs[i];
        if (i > 0) out += '&';
        out += Url::encode(pair.first);
        // Written for an empty value too, so "flag" comes back as "flag=".
        out += '=';
        out += Url::encode(pair.second);
    }
    return out;
}

} // namespace vesk::stdlib
