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

void HttpHeaders::parseHeaderLine(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string name = httptext::trim(std::string_view(line).substr(0, colon));
    if (name.empty()) return;
    set(name, httptext::trim(std::string_view(line).substr(colon + 1)));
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
