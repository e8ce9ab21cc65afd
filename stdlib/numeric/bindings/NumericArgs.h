#pragma once

#include "runtime/native/NativeApi.h"
#include "runtime/native/NativeArgs.h"
#include "runtime/objects/ArrayObject.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk {

// Argument readings shared by the numeric modules. Floats where counts, sizes or indices are
// expected are truncated toward zero (never read from their bits); other non-numbers read as 0.
struct NumericArgs {
    using Args = std::vector<Value>;

    // A count or index: an Int's value as unsigned 64 bits (a negative one lands beyond every
    // range), a Float truncated first.
    static uint64_t count(const Args& args, size_t i, uint64_t fallback = 0) {
        if (i >= args.size()) return fallback;
        return toCount(args[i]);
    }

    static uint64_t toCount(const Value& v) {
        if (v.tag == ValueType::Int) return uint64_t(v.integer);
        if (v.tag != ValueType::Float || std::isnan(v.number)) return 0;
        if (v.number >= -9.2e18 && v.number <= 9.2e18) return uint64_t(int64_t(v.number));
        return UINT64_MAX; // beyond every size: refused like any count past the limit
    }

    static double toNumber(const Value& v) {
        if (v.tag == ValueType::Float) return v.number;
        if (v.tag == ValueType::Int) return double(v.integer);
        return 0.0;
    }

    // The elements of an array argument as doubles; empty when it is missing or no array.
    static std::vector<double> doubles(const Args& args, size_t i) {
        return i < args.size() ? doublesOf(args[i]) : std::vector<double>();
    }

    static std::vector<double> doublesOf(const Value& value) { return elementsOf<double, toNumber>(value); }

    // An array of sizes (a shape or an index list); empty when the value is no array.
    static std::vector<uint64_t> sizesOf(const Value& value) { return elementsOf<uint64_t, toCount>(value); }

    // A new array of Floats, one per double.
    static Value floatArray(Interpreter& interp, const std::vector<double>& values) {
        std::vector<Value> elements;
        elements.reserve(values.size());
        for (double x : values) elements.push_back(Value::fromFloat(x));
        return native::makeArray(interp, std::move(elements));
    }

    template <typename T, T (*Read)(const Value&)> static std::vector<T> elementsOf(const Value& value) {
        std::vector<T> result;
        auto* array = value.as<ArrayObject>();
        if (!array) return result;
        result.reserve(array->elements.size());
        for (const Value& element : array->elements) result.push_back(Read(element));
        return result;
    }

    // The native object of class T behind a script object's "__holder"; null for anything else.
    template <typename T> static std::shared_ptr<T> heldIn(const Value& value) {
        auto* instance = value.as<ClassInstanceObject>();
        if (!instance) return nullptr;
        static const Name holderField("__holder");
        Value holder = instance->getField(holderField);
        return holder.isObject() ? holderOf<T>(holder.object) : nullptr;
    }
};

} // namespace vesk
