#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>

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
    Batch batch(*this);
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string_view part = httptext::trimmed(std::string_view(value).substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        size_t equals = part.find('=');
        if (equals == std::string_view::npos) batch.set(std::string(part), std::string());
        else batch.set(httptext::trim(part.substr(0, equals)), httptext::trim(part.substr(equals + 1)));
    }
}

void HttpCookies::parseSetCookieHeader(const std::string& value) { Batch(*this).parseSetCookieHeader(value); }

HttpCookies::Batch::Batch(HttpCookies& cookies) : cookies(cookies) {
    positions.reserve(cookies.entries.size());
    for (size_t i = 0; i < cookies.entries.size(); ++i) positions.emplace(cookies.entries[i].first, i);
}

void HttpCookies::Batch::set(std::string name, std::string value) {
    auto [found, added] = positions.emplace(name, cookies.entries.size());
    if (added) cookies.entries.emplace_back(std::move(name), std::move(value));
    else cookies.entries[found->second].second = std::move(value);
}

void HttpCookies::Batch::parseSetCookieHeader(std::string_view value) {
    std::string_view pair = httptext::trimmed(value.substr(0, value.find(';')));
    size_t equals = pair.find('=');
    if (pair.empty() || equals == std::string_view::npos) return;
    set(httptext::trim(pair.substr(0, equals)), httptext::trim(pair.substr(equals + 1)));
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
