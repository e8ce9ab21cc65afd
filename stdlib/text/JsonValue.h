#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk::stdlib {

enum class JsonType : int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

// One JSON value as a plain record that owns its whole subtree. Only the field that `type`
// names is meaningful; the others stay empty. Object members keep their insertion order and
// may repeat a key.
class JsonValue {
public:
    JsonType type = JsonType::Null;
    bool boolValue = false;
    double numberValue = 0.0;
    std::string stringValue;
    std::vector<JsonValue> arrayValue;
    std::vector<std::pair<std::string, JsonValue>> objectValue;

    JsonValue() = default;
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;
    // Tears deep trees down without recursing once per level.
    ~JsonValue();

    static JsonValue makeBool(bool value);
    static JsonValue makeNumber(double value);
    static JsonValue makeString(std::string value);
    static JsonValue makeArray(std::vector<JsonValue> elements);
    static JsonValue makeObject(std::vector<std::pair<std::string, JsonValue>> members);
};

} // namespace vesk::stdlib
