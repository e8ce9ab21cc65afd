#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vsm {

// One JSON value as a registry sends it: any valid JSON text reads, with every
// string escape decoded. Object members keep their order; numbers keep their text.
class JsonValue {
public:
    enum class Kind : uint8_t { Null, Boolean, Number, String, Array, Object };
    using Members = std::vector<std::pair<std::string, JsonValue>>;

    // The value of a whole text, or nothing with `error` saying where it stops.
    static std::optional<JsonValue> parse(const std::string& text, std::string* error = nullptr);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    // The text of a String, the digits of a Number, "true"/"false" of a Boolean.
    const std::string& text() const { return text_; }
    bool boolean() const { return kind_ == Kind::Boolean && text_ == "true"; }
    const std::vector<JsonValue>& elements() const { return elements_; }
    const Members& members() const { return members_; }

    // The member `key` of an Object (the last when it is given twice); null otherwise.
    const JsonValue* get(const std::string& key) const;

    // What a value is, for messages: "a string", "an array", ...
    static const char* describe(Kind kind);

private:
    friend class JsonReader;

    Kind kind_ = Kind::Null;
    std::string text_;
    std::vector<JsonValue> elements_;
    Members members_;
};

}  // namespace vsm
