#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vsm {

enum class TomlType : int32_t { String = 0, Integer = 1, Boolean = 2, Array = 3, Table = 4 };

class TomlValue;
using TomlArray = std::vector<TomlValue>;
using TomlTable = std::unordered_map<std::string, TomlValue>;

// One value of the TOML subset that vesk.toml and vesk.lock use. A value owns
// its whole subtree; a document is a Table.
class TomlValue {
public:
    TomlValue() = default;
    TomlValue(std::string text) : data_(std::move(text)) {}
    TomlValue(const char* text) : data_(std::string(text)) {}
    TomlValue(int64_t number) : data_(number) {}
    TomlValue(int number) : data_(static_cast<int64_t>(number)) {}
    TomlValue(bool flag) : data_(flag) {}
    TomlValue(TomlArray array) : data_(std::move(array)) {}
    TomlValue(TomlTable table) : data_(std::move(table)) {}

    // Deepest nesting of arrays, inline tables and header parts the reader accepts.
    static constexpr int MAX_DEPTH = 256;

    static std::optional<TomlValue> parse(const std::string& text, std::string* error = nullptr);

    TomlType type() const { return static_cast<TomlType>(data_.index()); }
    bool isString() const { return type() == TomlType::String; }
    bool isInteger() const { return type() == TomlType::Integer; }
    bool isBoolean() const { return type() == TomlType::Boolean; }
    bool isArray() const { return type() == TomlType::Array; }
    bool isTable() const { return type() == TomlType::Table; }

    // Read the held alternative; callers test the type first.
    const std::string& asString() const { return std::get<std::string>(data_); }
    int64_t asInteger() const { return std::get<int64_t>(data_); }
    bool asBoolean() const { return std::get<bool>(data_); }
    const TomlArray& asArray() const { return std::get<TomlArray>(data_); }
    TomlArray& asArray() { return std::get<TomlArray>(data_); }
    const TomlTable& asTable() const { return std::get<TomlTable>(data_); }
    TomlTable& asTable() { return std::get<TomlTable>(data_); }

    const TomlValue* get(const std::string& key) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool contains(const std::string& key) const;
    // Turns a non-table into an empty table first; returns the stored value.
    TomlValue& set(const std::string& key, TomlValue value);

    std::string serialize(int indent = 0) const;
    // One-line form for any value; tables become inline tables.
    std::string serializeInline() const;

    bool operator==(const TomlValue& other) const { return data_ == other.data_; }

private:
    std::variant<std::string, int64_t, bool, TomlArray, TomlTable> data_;
};

// Removes spaces, tabs, line feeds and carriage returns at both ends.
std::string trim(const std::string& text);

// A basic string in double quotes; control characters are escaped.
std::string quoteTomlString(const std::string& text);

// The keys of a table in byte order, for writers that want stable text.
std::vector<std::string> sortedKeys(const TomlTable& table);

// A key as a key line or a header writes it: bare when it can be, else quoted.
std::string tomlKey(const std::string& key);

// Value text to value, as used by the document reader. Empty when the text is
// not exactly one value (or nests deeper than TomlValue::MAX_DEPTH).
std::optional<TomlValue> parseValue(const std::string& text, int depth = 0);

}  // namespace vsm
