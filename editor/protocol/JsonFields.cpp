/*
 * Reads typed members out of parsed JSON messages and wraps the builders for outgoing values. The
 * typed getters go through getField, so a missing member, a member of another type and a value
 * that is no object all end in the caller's fallback.
 */
#include "editor/protocol/JsonFields.h"

#include <cmath>
#include <limits>

namespace vesk::editor {

using stdlib::JsonType;
using stdlib::JsonValue;

// Scans the members in order, so the first of duplicate keys wins. The result points into `value`
// and must not outlive it or a change to its members.
const JsonValue* getField(const JsonValue& value, std::string_view key) {
    if (value.type != JsonType::Object)
        return nullptr;
    for (const auto& member : value.objectValue)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

std::string getStringField(const JsonValue& value, std::string_view key, const std::string& fallback) {
    const JsonValue* field = getField(value, key);
    if (field && field->type == JsonType::String)
        return field->stringValue;
    return fallback;
}

JsonValue makeStringVal(std::string text) { return JsonValue::makeString(std::move(text)); }

namespace {
template <typename Int>
Int truncateTo(double number) {
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(number))
        return 0;
    double truncated = std::trunc(number);
    // The limits as doubles: max() rounds up to 2^63 (or stays 2^31-1), so compare with >=.
    if (truncated >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    // Only numbers strictly between the limits reach the cast: -2.7 becomes -2, while -1e300 stops
    // here at the minimum.
    if (truncated <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return Int(truncated);
}
} // namespace

int32_t truncateToInt32(double number) { return truncateTo<int32_t>(number); }
int64_t truncateToInt64(double number) { return truncateTo<int64_t>(number); }

int32_t getInt32Field(const JsonValue& value, std::string_view key, int32_t fallback) {
    const JsonValue* field = getField(value, key);
    if (field && field->type == JsonType::Number)
        return truncateToInt32(field->numberValue);
    return fallback;
}

JsonValue makeObject(std::vector<std::pair<std::string, JsonValue>> members) {
    return JsonValue::makeObject(std::move(members));
}
JsonValue makeNumber(double number) { return JsonValue::makeNumber(number); }
JsonValue makeBool(bool value) { return JsonValue::makeBool(value); }

} // namespace vesk::editor
