/*
 * Gives TOML values their lookup and update operations, and supplies the text helpers a writer
 * needs to trim, quote, spell keys and order tables. Both getString and contains go through get,
 * which treats a value that is not a table as having no keys, so they can be called on a value of
 * any type. A key that cannot stand bare goes through the string quoting and so shares its
 * escapes.
 */
#include "vsm/model/Toml.h"

#include <algorithm>

namespace vsm {

std::string trim(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string quoteTomlString(const std::string& text) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would compare below
        // 0x20 and be escaped one by one.
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // Other control characters may not stand in a string as they are.
                if (u < 0x20 || u == 0x7F) out += std::string("\\u00") + HEX[u >> 4] + HEX[u & 15];
                else out += c;
        }
    }
    out += '"';
    return out;
}

std::string tomlKey(const std::string& key) {
    bool bare = !key.empty();
    for (char c : key)
        bare = bare && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-');
    return bare ? key : quoteTomlString(key);
}

std::vector<std::string> sortedKeys(const TomlTable& table) {
    std::vector<std::string> keys;
    keys.reserve(table.size());
    for (const auto& entry : table) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The pointer leads into this value's own table, so it dangles once that entry is erased or the
// table is replaced.
const TomlValue* TomlValue::get(const std::string& key) const {
    if (!isTable()) return nullptr;
    const TomlTable& table = asTable();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// A key that holds another type, such as an integer, gives the fallback just as a missing key
// does.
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
