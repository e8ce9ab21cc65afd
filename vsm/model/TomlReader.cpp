// The document reader: a scanner over the whole text that reads the TOML
// subset of vsm (no floats, dates or times) exactly, and refuses everything
// else with the line and column where it stops.
#include "vsm/model/TomlParser.h"

#include <unordered_map>

namespace vsm {

namespace {

std::string elementPath(const std::string& arrayPath, size_t index) {
    return arrayPath + std::string("\0#", 2) + std::to_string(index);
}

// How a table came to be, which decides what may still add to it.
enum class Origin {
    Implicit,   // a parent named by a header or a dotted key, not yet defined itself
    Header,     // defined by its own [header]
    Dotted,     // defined by dotted keys
    Inline,     // an inline table or a value: closed
};

class DocumentReader {
public:
    DocumentReader(const std::string& text, std::string* error) : parser_(text, error) {}

    std::optional<TomlValue> read() {
        parser_.skipByteOrderMark();
        for (;;) {
            parser_.skipBlank();
            if (parser_.atEnd()) break;
            if (parser_.peek() == '\n') {
                parser_.advance();
                continue;
            }
            if (parser_.peek() == '#') {
                if (!parser_.skipComment()) return std::nullopt;
                continue;
            }
            bool ok = parser_.peek() == '[' ? header() : keyValue();
            if (!ok || !parser_.endOfLine()) return std::nullopt;
        }
        return std::move(root_);
    }

private:
    bool header() {
        size_t line = parser_.line(), column = parser_.column();
        parser_.advance();
        bool array = parser_.peek() == '[';
        if (array) parser_.advance();
        parser_.skipBlank();
        std::vector<std::string> key;
        if (!parser_.key(key)) return false;
        parser_.skipBlank();
        if (!parser_.expect(']', "']' to close the table header")) return false;
        if (array && !parser_.expect(']', "']]' to close the array-of-tables header")) return false;
        std::string shown = (array ? "[[" : "[") + joinKey(key) + (array ? "]]" : "]");

        TomlValue* table = &root_;
        std::string path;
        for (size_t i = 0; i + 1 < key.size(); ++i) {
            table = descend(*table, path, key[i], line, column, shown);
            if (!table) return false;
        }
        const std::string& last = key.back();
        std::string lastPath = path + '\0' + last;
        TomlTable& parent = table->asTable();
        auto found = parent.find(last);
        if (array) {
            if (found == parent.end()) {
                found = parent.emplace(last, TomlValue(TomlArray())).first;
                arrays_[lastPath] = true;
            } else if (!found->second.isArray() || !arrays_.count(lastPath)) {
                return parser_.failAt(line, column, "the key '" + joinKey(key) + "' of " + shown +
                                                        " already holds a value that is not an array of tables");
            }
            TomlArray& elements = found->second.asArray();
            elements.emplace_back(TomlTable());
            currentPath_ = elementPath(lastPath, elements.size() - 1);
            origins_[currentPath_] = Origin::Header;
            current_ = &elements.back();
            return true;
        }
        if (found == parent.end()) {
            found = parent.emplace(last, TomlValue(TomlTable())).first;
        } else {
            auto origin = origins_.find(lastPath);
            if (!found->second.isTable() || origin == origins_.end() || origin->second != Origin::Implicit)
                return parser_.failAt(line, column, "the table " + shown + " is defined twice");
        }
        origins_[lastPath] = Origin::Header;
        current_ = &found->second;
        currentPath_ = lastPath;
        return true;
    }

    // The table under `part` of `table`, made when missing; the newest table
    // of an array of tables stands for the array.
    TomlValue* descend(TomlValue& table, std::string& path, const std::string& part, size_t line, size_t column,
                       const std::string& shown) {
        TomlTable& entries = table.asTable();
        path += '\0';
        path += part;
        auto found = entries.find(part);
        if (found == entries.end()) {
            origins_[path] = Origin::Implicit;
            return &entries.emplace(part, TomlValue(TomlTable())).first->second;
        }
        if (found->second.isArray() && arrays_.count(path)) {
            TomlArray& elements = found->second.asArray();
            path = elementPath(path, elements.size() - 1);
            return &elements.back();
        }
        auto origin = origins_.find(path);
        if (!found->second.isTable() || origin == origins_.end() || origin->second == Origin::Inline) {
            parser_.failAt(line, column, "the key '" + part + "' in " + shown + " already holds a value that cannot take more keys");
            return nullptr;
        }
        return &found->second;
    }

    bool keyValue() {
        size_t line = parser_.line(), column = parser_.column();
        std::vector<std::string> key;
        if (!parser_.key(key)) return false;
        parser_.skipBlank();
        if (!parser_.expect('=', "'=' after the key '" + joinKey(key) + "'")) return false;
        parser_.skipBlank();
        TomlValue value;
        if (!parser_.value(value, 0, "the key '" + joinKey(key) + "'")) return false;

        TomlValue* table = current_;
        std::string path = currentPath_;
        for (size_t i = 0; i + 1 < key.size(); ++i) {
            TomlTable& entries = table->asTable();
            path += '\0';
            path += key[i];
            auto found = entries.find(key[i]);
            if (found == entries.end()) {
                origins_[path] = Origin::Dotted;
                table = &entries.emplace(key[i], TomlValue(TomlTable())).first->second;
                continue;
            }
            auto origin = origins_.find(path);
            if (!found->second.isTable() || origin == origins_.end() || origin->second != Origin::Dotted)
                return parser_.failAt(line, column, "the key '" + joinKey(key) + "' adds to '" + key[i] +
                                                        "', which is already defined");
            table = &found->second;
        }
        TomlTable& entries = table->asTable();
        if (entries.count(key.back())) return parser_.failAt(line, column, "duplicate key '" + joinKey(key) + "'");
        path += '\0';
        path += key.back();
        if (value.isTable()) origins_[path] = Origin::Inline;
        entries.emplace(key.back(), std::move(value));
        return true;
    }

    TomlParser parser_;
    TomlValue root_{TomlTable()};
    TomlValue* current_ = &root_;
    std::string currentPath_;
    // Keyed by the path of names from the root, joined with NUL; an element of
    // an array of tables adds "\0#" and its index.
    std::unordered_map<std::string, Origin> origins_;
    std::unordered_map<std::string, bool> arrays_;  // arrays made by [[headers]]
};

}  // namespace

std::optional<TomlValue> TomlValue::parse(const std::string& text, std::string* error) {
    return DocumentReader(text, error).read();
}

}  // namespace vsm
