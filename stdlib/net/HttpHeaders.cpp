/*
 * Keeps header fields in a plain list that set, get, has and deleteHeader scan from the front,
 * ignoring case. Batch puts a map from lower-cased name to list position beside that list, so
 * reading a whole head costs one lookup per field instead of one scan. appendWire walks the same
 * list, so fields go out in the order they were first set.
 */
#include "stdlib/net/HttpHeaders.h"
#include "stdlib/net/HttpText.h"

#include <algorithm>

namespace vesk::stdlib {

using httptext::equalsIgnoreCase;

void HttpHeaders::set(const std::string& name, const std::string& value) {
    for (auto& entry : entries)
        if (equalsIgnoreCase(entry.first, name)) {
            entry.second = value;
            return;
        }
    entries.emplace_back(name, value);
}

// Gives "" both for an absent field and for one with an empty value; has tells the two apart.
std::string HttpHeaders::get(const std::string& name) const {
    for (const auto& entry : entries)
        if (equalsIgnoreCase(entry.first, name)) return entry.second;
    return std::string();
}

bool HttpHeaders::has(const std::string& name) const {
    for (const auto& entry : entries)
        if (equalsIgnoreCase(entry.first, name)) return true;
    return false;
}

void HttpHeaders::deleteHeader(const std::string& name) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return equalsIgnoreCase(entry.first, name); }),
                  entries.end());
}

std::vector<std::string> HttpHeaders::keys() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

// Builds an index of the whole list for this one line; for several lines, keep one Batch.
void HttpHeaders::parseHeaderLine(const std::string& line) { Batch(*this).parseLine(line); }

HttpHeaders::Batch::Batch(HttpHeaders& headers) : headers(headers) {
    positions.reserve(headers.entries.size());
    // emplace keeps the first position of a name listed twice, the same entry HttpHeaders::set
    // would change.
    for (size_t i = 0; i < headers.entries.size(); ++i)
        positions.emplace(httptext::toLower(headers.entries[i].first), i);
}

void HttpHeaders::Batch::set(std::string name, std::string value) {
    // The size before the append is the position the new entry will get. With two entries, a new
    // "Host" is stored as 2; a later "host" is not added but finds 2 and replaces that value.
    auto [found, added] = positions.emplace(httptext::toLower(name), headers.entries.size());
    if (added) headers.entries.emplace_back(std::move(name), std::move(value));
    else headers.entries[found->second].second = std::move(value);
}

void HttpHeaders::Batch::parseLine(std::string_view line) {
    // Only the first colon splits, so "Host: a:80" gives "Host" and "a:80".
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string name = httptext::trim(line.substr(0, colon));
    if (name.empty()) return;
    set(std::move(name), httptext::trim(line.substr(colon + 1)));
}

std::string HttpHeaders::toWireString() const {
    std::string out;
    appendWire(out);
    return out;
}

void HttpHeaders::appendWire(std::string& out) const {
    for (const auto& entry : entries) {
        httptext::appendLineSafe(out, entry.first);
        out += ": ";
        httptext::appendLineSafe(out, entry.second);
        out += "\r\n";
    }
}

} // namespace vesk::stdlib
