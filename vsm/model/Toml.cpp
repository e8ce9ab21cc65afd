#include "vsm/model/Toml.h"

#include <algorithm>
#include <cstring>

namespace vsm {

std::string trim(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string quoteTomlString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

std::vector<std::string> sortedKeys(const TomlTable& table) {
    std::vector<std::string> keys;
    keys.reserve(table.size());
    for (const auto& entry : table) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool isWritableKey(const std::string& key) {
    if (key.empty() || key != trim(key)) return false;
    size_t quotes = 0;
    for (char c : key) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("=#,{}[]\\", c)) return false;
        quotes += c == '"';
    }
    return quotes % 2 == 0;
}

TomlValue writableValue(const TomlValue& value) {
    if (value.isArray()) {
        TomlArray array;
        for (const TomlValue& element : value.asArray()) array.push_back(writableValue(element));
        return array;
    }
    if (!value.isTable()) return value;
    TomlTable table;
    for (const auto& [key, entry] : value.asTable())
        if (isWritableKey(key)) table.emplace(key, writableValue(entry));
    return table;
}

const TomlValue* TomlValue::get(const std::string& key) const {
    if (!isTable()) return nullptr;
    const TomlTable& table = asTable();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

std::string TomlValue::getString(const std::string& key, const std::string& fallback) const {
    const TomlValue* value = get(key);
    return value && value->isString() ? value->asString() : fallback;
}

bool TomlValue::contains(const std::string& key) const { return get(key) != nullptr; }

TomlValue& TomlValue::set(const std::string& key, TomlValue value) {
    if (!isTable()) data_ = TomlTable();
    TomlValue& slot = asTable()[key];
    slot = std::move(value);
    return slot;
}

}  // namespace vsm
