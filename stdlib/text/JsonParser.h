#pragma once

#include <cstddef>
#include <string>

#include "stdlib/text/JsonReader.h"
#include "stdlib/text/JsonValue.h"

namespace vesk::stdlib {

// Builds JsonValue trees for JsonReader.
class JsonTreeBuilder {
public:
    using Value = JsonValue;
    using Array = JsonValue;
    using Object = JsonValue;

    Value null() { return JsonValue(); }
    Value boolean(bool value) { return JsonValue::makeBool(value); }
    Value number(double value) { return JsonValue::makeNumber(value); }
    Value string(std::string&& text) { return JsonValue::makeString(std::move(text)); }
    Array beginArray() { return JsonValue::makeArray({}); }
    void push(Array& array, Value&& element) { array.arrayValue.push_back(std::move(element)); }
    Value endArray(Array& array) { return std::move(array); }
    Object beginObject() { return JsonValue::makeObject({}); }
    void add(Object& object, std::string&& key, Value&& value) {
        object.objectValue.emplace_back(std::move(key), std::move(value));
    }
    Value endObject(Object& object) { return std::move(object); }
};

// Recursive-descent reader of one JSON value into a JsonValue. Malformed input raises
// std::runtime_error (numbers raise what std::stod raises); Encoding::jsonParse turns that
// into an error text.
class JsonParser {
public:
    // Arrays and objects nested deeper than this fail like any malformed input, so hostile
    // input cannot exhaust the stack.
    static constexpr int MAX_DEPTH = JsonReader<JsonTreeBuilder>::MAX_DEPTH;

    explicit JsonParser(const std::string& text) : reader(text, builder) {}

    JsonValue parseValue() { return reader.parseValue(); }
    JsonValue parseObject() { return reader.parseObject(); }
    JsonValue parseString() { return JsonValue::makeString(reader.parseStringText()); }

    void skipWhitespace() { reader.skipWhitespace(); }
    bool atEnd() const { return reader.atEnd(); }

private:
    JsonTreeBuilder builder;
    JsonReader<JsonTreeBuilder> reader;
};

} // namespace vesk::stdlib
