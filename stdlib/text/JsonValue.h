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
    // Deep copies and teardown walk the tree with a work list, never recursing once per
    // level, so trees of any depth are safe.
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&&) noexcept = default;
    ~JsonValue();

    static JsonValue makeBool(bool value);
    static JsonValue makeNumber(double value);
    static JsonValue makeString(std::string value);
    static JsonValue makeArray(std::vector<JsonValue> elements);
    static JsonValue makeObject(std::vector<std::pair<std::string, JsonValue>> members);
};

} // namespace vesk::stdlib
