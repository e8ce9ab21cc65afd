#pragma once

#include "runtime/native/NativeApi.h"
#include "runtime/objects/ArrayObject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// The arrays of the text modules: bytes as an array of Ints (one per byte), and lists of texts.
struct ScriptArrays {
    // The low 8 bits of every element (an Int's value, a Float truncated, 0 for anything
    // else); empty when argument i is missing or not an array.
    static std::optional<std::vector<uint8_t>> readBytes(const std::vector<Value>& args, size_t i) {
        if (i >= args.size()) return std::nullopt;
        auto* array = args[i].as<ArrayObject>();
        if (!array) return std::nullopt;
        std::vector<uint8_t> bytes;
        bytes.reserve(array->elements.size());
        for (const Value& element : array->elements) {
            int64_t value = 0;
            if (element.tag == ValueType::Int) value = element.integer;
            else if (element.tag == ValueType::Float && element.number >= -9.2e18 && element.number <= 9.2e18)
                value = int64_t(element.number);
            bytes.push_back(uint8_t(uint64_t(value) & 0xFF));
        }
        return bytes;
    }

    template <typename Integer> static Value fromBytes(Interpreter& interpreter, const std::vector<Integer>& bytes) {
        std::vector<Value> elements;
        elements.reserve(bytes.size());
        for (Integer byte : bytes) elements.push_back(Value::fromInt(int64_t(byte)));
        return native::makeArray(interpreter, std::move(elements));
    }

    // Strings as an array of new Strings, each kept rooted until the array holds it.
    static Value fromTexts(Interpreter& interpreter, std::vector<std::string> texts) {
        native::TempRoots roots(interpreter);
        std::vector<Value> elements;
        elements.reserve(texts.size());
        for (std::string& text : texts) elements.push_back(roots.push(native::makeString(interpreter, std::move(text))));
        return native::makeArray(interpreter, std::move(elements));
    }
};

} // namespace vesk
