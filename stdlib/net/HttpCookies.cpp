#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace vesk::stdlib {

void HttpCookies::set(const std::string& name, const std::string& value) {
    for (auto& entry : entries)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    entries.emplace_back(name, value);
}

std::string HttpCookies::get(const std::string& name) const {
    for (const auto& entry : entries)
        if (entry.first == name) return entry.second;
    return std::string();
}

bool HttpCookies::has(const std::string& name) const {
    for (const auto& entry : entries)
        if (entry.first == name) return true;
    return false;
}

void HttpCookies::deleteCookie(const std::string& name) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; }),
                  entries.end());
}

std::vector<std::string> HttpCookies::keys() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

void HttpCookies::parseCookieHeader(const std::string& value) {
    // The names stored so far, hashed: a header of thousands of cookies stays linear where a
    // `set` per cookie would scan the whole list each time. The keys view the names inside
    // `entries`, which the reservation keeps in place.
    entries.reserve(entries.size() + size_t(std::count(value.begin(), value.end(), ';')) + 1);
    std::unordered_map<std::string_view, size_t> positions;
    positions.reserve(entries.capacity());
    for (size_t i = 0; i < entries.size(); ++i) positions.emplace(entries[i].first, i);
    auto store = [&](std::string name, std::string cookieValue) {
        auto found = positions.find(name);
        if (found != positions.end()) {
            entries[found->second].second = std::move(cookieValue);
            return;
        }
        entries.emplace_back(std::move(name), std::move(cookieValue));
        positions.emplace(entries.back().first, entries.size() - 1);
    };
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string_view part = httptext::trimmed(std::string_view(value).substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        size_t equals = part.find('=');
        if (equals == std::string_view::npos) store(std::string(part), std::string());
        else store(httptext::trim(part.substr(0, equals)), httptext::trim(part.substr(equals + 1)));
    }
}

void HttpCookies::parseSetCookieHeader(const std::string& value) {
    std::string pair = httptext::trim(std::string_view(value).substr(0, value.find(';')));
    size_t equals = pair.find('=');
    if (pair.empty() || equals == std::string::npos) return;
    set(httptext::trim(std::string_view(pair).substr(0, equals)), httptext::trim(std::string_view(pair).substr(equals + 1)));
}

std::string HttpCookies::toCookieHeader() const {
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty()) out += "; ";
        httptext::appendLineSafe(out, entry.first);
        out += '=';
        httptext::appendLineSafe(out, entry.second);
    }
    return out;
}

std::vector<std::string> HttpCookies::toSetCookieHeaders() const {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) {
        std::string line = "Set-Cookie: ";
        httptext::appendLineSafe(line, entry.first);
        line += '=';
        httptext::appendLineSafe(line, entry.second);
        line += "; Path=/";
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace vesk::stdlib
