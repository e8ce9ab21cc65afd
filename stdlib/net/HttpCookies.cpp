#include "stdlib/net/HttpCookies.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>
#include <functional>

namespace vesk::stdlib {

void HttpCookies::settle() const {
    if (!deferred) return;
    std::string header = std::move(*deferred);
    deferred.reset();
    // Only the mutable members change: the list a reader sees is the one it was given.
    const_cast<HttpCookies*>(this)->parseCookieHeader(header);
}

void HttpCookies::deferCookieHeader(std::string value) {
    settle();
    deferred = std::move(value);
}

void HttpCookies::set(const std::string& name, const std::string& value) {
    settle();
    for (auto& entry : entries)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    entries.emplace_back(name, value);
}

std::string HttpCookies::get(const std::string& name) const {
    // Reading one cookie of a deferred header needs no list: the header is searched as it is.
    if (deferred && entries.empty()) {
        std::string_view value;
        return findUnparsed(name, value) ? std::string(value) : std::string();
    }
    settle();
    for (const auto& entry : entries)
        if (entry.first == name) return entry.second;
    return std::string();
}

bool HttpCookies::has(const std::string& name) const {
    if (deferred && entries.empty()) {
        std::string_view value;
        return findUnparsed(name, value);
    }
    settle();
    for (const auto& entry : entries)
        if (entry.first == name) return true;
    return false;
}

void HttpCookies::deleteCookie(const std::string& name) {
    settle();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; }),
                  entries.end());
}

std::vector<std::string> HttpCookies::keys() const {
    settle();
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

namespace {

// Calls pair(name, value) for each cookie of a "Cookie" header value in order: parts between
// ';', blank-trimmed, empty ones passed over; a part without '=' is a name with an empty value.
template <typename Pair> void forEachCookiePair(std::string_view header, Pair&& pair) {
    size_t start = 0;
    while (start <= header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = httptext::trimmed(header.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        size_t equals = part.find('=');
        if (equals == std::string_view::npos) pair(part, std::string_view());
        else pair(httptext::trimmed(part.substr(0, equals)), httptext::trimmed(part.substr(equals + 1)));
    }
}

} // namespace

void HttpCookies::parseCookieHeader(const std::string& value) {
    Batch batch(*this);
    // One cookie per ';' at most: the list and its index grow once.
    batch.reserve(entries.size() + 1 + size_t(std::count(value.begin(), value.end(), ';')));
    forEachCookiePair(value, [&](std::string_view name, std::string_view text) {
        batch.set(std::string(name), std::string(text));
    });
}

bool HttpCookies::findUnparsed(std::string_view name, std::string_view& value) const {
    // The list a deferred header would give holds each name once, at its first place, with the
    // value it is given last: so it is the last pair of that name that counts.
    bool found = false;
    forEachCookiePair(*deferred, [&](std::string_view pairName, std::string_view pairValue) {
        if (pairName != name) return;
        found = true;
        value = pairValue;
    });
    return found;
}

void HttpCookies::parseSetCookieHeader(const std::string& value) { Batch(*this).parseSetCookieHeader(value); }

HttpCookies::Batch::Batch(HttpCookies& cookies) : cookies(cookies) {
    cookies.settle();
    reserve(cookies.entries.size());
}

void HttpCookies::Batch::reserve(size_t count) {
    cookies.entries.reserve(count);
    size_t wanted = 16;
    while (wanted < 2 * count) wanted *= 2;
    if (wanted > slots.size()) grow(wanted);
}

void HttpCookies::Batch::grow(size_t slotCount) {
    slots.assign(slotCount, 0);
    // The list holds each name once: every name goes into an empty slot.
    for (size_t i = 0; i < cookies.entries.size(); ++i) slots[slotOf(cookies.entries[i].first)] = uint32_t(i + 1);
}

size_t HttpCookies::Batch::slotOf(std::string_view name) const {
    size_t mask = slots.size() - 1;
    for (size_t slot = std::hash<std::string_view>()(name) & mask;; slot = (slot + 1) & mask)
        if (slots[slot] == 0 || cookies.entries[slots[slot] - 1].first == name) return slot;
}

void HttpCookies::Batch::set(std::string name, std::string value) {
    size_t slot = slotOf(name);
    if (slots[slot] != 0) {
        cookies.entries[slots[slot] - 1].second = std::move(value);
        return;
    }
    slots[slot] = uint32_t(cookies.entries.size() + 1);
    cookies.entries.emplace_back(std::move(name), std::move(value));
    // At most half full, so a search ends soon.
    if (2 * cookies.entries.size() > slots.size()) grow(2 * slots.size());
}

void HttpCookies::Batch::parseSetCookieHeader(std::string_view value) {
    std::string_view pair = httptext::trimmed(value.substr(0, value.find(';')));
    size_t equals = pair.find('=');
    if (pair.empty() || equals == std::string_view::npos) return;
    set(httptext::trim(pair.substr(0, equals)), httptext::trim(pair.substr(equals + 1)));
}

std::string HttpCookies::toCookieHeader() const {
    settle();
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty()) out += "; ";
        httptext::appendLineSafe(out, entry.first);
        out += '=';
        httptext::appendLineSafe(out, entry.second);
    }
    return out;
}

const char* HttpCookies::setCookieRefusal(std::string_view name, std::string_view value) {
    if (name.empty()) return "a cookie name cannot be empty";
    for (char c : name)
        if (!httptext::isTokenChar(c)) return "a cookie name may hold only letters, digits and !#$%&'*+-.^_`|~";
    for (char c : value)
        if (c == ';' || c == ',' || (unsigned char)c < 0x20 || c == 0x7f)
            return "a cookie value cannot hold ';', ',' or a control character";
    return nullptr;
}

std::vector<std::string> HttpCookies::toSetCookieHeaders() const {
    settle();
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) {
        if (setCookieRefusal(entry.first, entry.second)) continue;
        std::string line = "Set-Cookie: ";
        line += entry.first;
        line += '=';
        line += entry.second;
        line += "; Path=/";
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace vesk::stdlib
