#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stdlib/text/JsonValue.h"

namespace vesk::editor {

// Reading members of incoming messages and building outgoing ones, for both servers.

// The value of the first member `key` of an object; null when `value` is no object or lacks it.
const stdlib::JsonValue* getField(const stdlib::JsonValue& value, std::string_view key);

// The text of the first member `key` when that member is a string, else `fallback`.
std::string getStringField(const stdlib::JsonValue& value, std::string_view key, const std::string& fallback);

// A string value that takes over `text`.
stdlib::JsonValue makeStringVal(std::string text);

// A number from the peer truncated toward zero and clamped to the range of the result, so
// that 1e300, -1e300 and NaN (0) convert without undefined behaviour.
int32_t truncateToInt32(double number);
int64_t truncateToInt64(double number);

// The first member `key` as a number truncated toward zero; `fallback` when it is no number.
int32_t getInt32Field(const stdlib::JsonValue& value, std::string_view key, int32_t fallback);

// Small builders for the objects both servers write; members keep the order given.
stdlib::JsonValue makeObject(std::vector<std::pair<std::string, stdlib::JsonValue>> members = {});
stdlib::JsonValue makeNumber(double number);
stdlib::JsonValue makeBool(bool value);

} // namespace vesk::editor
