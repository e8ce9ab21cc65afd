#pragma once

#include "runtime/gc/GcObject.h"
#include "runtime/values/TaggedPayload.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// The one unit of script data: a tag and an eight-byte payload. Trivially copyable; String and
// Object payloads point at collector-owned objects and never own them.
struct Value {
    ValueType tag = ValueType::Null;
    // Null reads as 0, 0.0 and no object, as the language treats it where numbers are due.
    union {
        TaggedPayload<bool, tagBit(ValueType::Bool)> boolean;
        TaggedPayload<int64_t, tagBit(ValueType::Int) | tagBit(ValueType::Null)> integer;
        TaggedPayload<double, tagBit(ValueType::Float) | tagBit(ValueType::Null)> number;
        TaggedPayload<GcObject*, tagBit(ValueType::String) | tagBit(ValueType::Object) | tagBit(ValueType::Null)> object;
#ifndef NDEBUG
        // Read by bits() past the kind check. Debug builds only: in release builds a further
        // member makes the compiler copy values through vector registers, stalling on the
        // stores just made.
        uint64_t rawBits;
#endif
    };

    Value() : integer{0} {}
    // Null for a null pointer, String for a StringObject, Object for any other kind.
    Value(GcObject* object) : integer{0} {
        if (!object) return;
        tag = object->kind == GcKind::String ? ValueType::String : ValueType::Object;
        this->object = object;
    }

    static Value null() { return Value(); }
    static Value fromBool(bool b) { Value v; v.tag = ValueType::Bool; v.integer = 0; v.boolean = b; return v; }
    static Value fromInt(int64_t i) { Value v; v.tag = ValueType::Int; v.integer = i; return v; }
    static Value fromFloat(double d) { Value v; v.tag = ValueType::Float; v.number = d; return v; }

    // The payload's eight bytes whatever the kind: for comparing and hashing bits, never as a number.
#ifdef NDEBUG
    uint64_t bits() const { return uint64_t(integer); }
#else
    uint64_t bits() const { return rawBits; }
#endif

    bool isNull() const { return tag == ValueType::Null; }
    bool isBool() const { return tag == ValueType::Bool; }
    bool isInt() const { return tag == ValueType::Int; }
    bool isFloat() const { return tag == ValueType::Float; }
    bool isNumber() const { return tag == ValueType::Int || tag == ValueType::Float; }
    bool isString() const { return tag == ValueType::String; }
    bool isObject() const { return tag == ValueType::Object; }
    // Whether the collector has to see this value (String or Object with a pointer).
    bool isHeap() const { return (tag == ValueType::String || tag == ValueType::Object) && object != nullptr; }

    // Int converted, Float as is; anything else 0.0.
    double toDouble() const { return tag == ValueType::Float ? number : tag == ValueType::Int ? double(integer) : 0.0; }

    // The object as the given class when its kind matches, else null (see GcObject::as).
    template <typename T> T* as() const;

    // The text of a String value; the shared empty string for anything else. Never copies.
    const std::string& asString() const;
    // The same text as a view, read in place: never copies, also for a string whose shared buffer
    // a newer string extended (asString copies such a text once, to give it a terminator).
    std::string_view stringView() const;
    bool isTruthy() const {
        if (tag == ValueType::Bool) [[likely]] return boolean;
        return isTruthySlow();
    }
    bool isTruthySlow() const;
    bool operator==(const Value& other) const {
        // Two integers or two nulls are decided here; everything else by the full rules.
        if (tag == other.tag) {
            if (tag == ValueType::Int) return integer == other.integer;
            if (tag == ValueType::Null) return true;
        }
        return equalsSlow(other);
    }
    bool equalsSlow(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    std::string toString() const;
};

template <typename T> T* Value::as() const {
    return (tag == ValueType::Object || tag == ValueType::String) && object ? object->as<T>() : nullptr;
}

extern const std::string EMPTY_STRING;

// The float text rule: six significant digits, ".0" added when the text would read as an integer.
std::string formatFloat(double value);

} // namespace vesk
