#pragma once

#include "runtime/objects/ClassInstanceObject.h"
#include "runtime/objects/NativeHolder.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// Reading the arguments of a native function. Natives never fail on bad arguments: every
// reader takes the fallback for a missing argument or one of the wrong type.
struct NativeArgs {
    static bool has(const std::vector<Value>& args, size_t i) { return i < args.size(); }

    // An Int as is, a Float truncated (when it fits), a Bool as 0 or 1; else the fallback.
    static int64_t integer(const std::vector<Value>& args, size_t i, int64_t fallback = 0) {
        if (i >= args.size()) return fallback;
        const Value& v = args[i];
        if (v.tag == ValueType::Int) return v.integer;
        if (v.tag == ValueType::Float && v.number >= -9.2e18 && v.number <= 9.2e18) return int64_t(v.number);
        if (v.tag == ValueType::Bool) return v.boolean ? 1 : 0;
        return fallback;
    }

    // As integer, held to the 32-bit range: a value beyond it stays beyond every limit a
    // callee checks (a port, a size) instead of wrapping into range.
    static int32_t int32(const std::vector<Value>& args, size_t i, int32_t fallback = 0) {
        int64_t value = integer(args, i, fallback);
        return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
    }

    // An Int converted to the nearest double, a Float as is; else the fallback.
    static double number(const std::vector<Value>& args, size_t i, double fallback = 0.0) {
        if (i >= args.size()) return fallback;
        const Value& v = args[i];
        if (v.tag == ValueType::Float) return v.number;
        if (v.tag == ValueType::Int) return double(v.integer);
        return fallback;
    }

    // The text of a String argument; the empty string for anything else. Never copies.
    static const std::string& text(const std::vector<Value>& args, size_t i) {
        return i < args.size() ? args[i].asString() : EMPTY_STRING;
    }

    static bool truthy(const std::vector<Value>& args, size_t i, bool fallback = false) {
        return i < args.size() ? args[i].isTruthy() : fallback;
    }

    // The object of class T behind a script object whose "__holder" field holds a holder of
    // exactly T; null for anything else (which then counts as a missing argument).
    template <typename T> static std::shared_ptr<T> held(const std::vector<Value>& args, size_t i) {
        if (i >= args.size()) return nullptr;
        auto* instance = args[i].as<ClassInstanceObject>();
        if (!instance) return nullptr;
        Value holder = instance->getField(Name("__holder"));
        return holder.isObject() ? holderOf<T>(holder.object) : nullptr;
    }
};

} // namespace vesk
