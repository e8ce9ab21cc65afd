#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/values/Value.h"

namespace vesk {

// Argument readers of the system and toolkit modules: an integer counts only when its tag is
// Int and a Boolean only when its tag is Bool; anything else is an absent argument.
struct StrictArgs {
    static std::optional<int64_t> integer(const std::vector<Value>& args, size_t i) {
        if (i < args.size() && args[i].tag == ValueType::Int) return args[i].integer;
        return std::nullopt;
    }
    // The low 32 bits of an Int argument.
    static std::optional<int32_t> int32(const std::vector<Value>& args, size_t i) {
        if (auto value = integer(args, i)) return int32_t(uint32_t(uint64_t(*value)));
        return std::nullopt;
    }
    // An Int (as a double) or a Float.
    static std::optional<double> number(const std::vector<Value>& args, size_t i) {
        if (i >= args.size()) return std::nullopt;
        if (args[i].tag == ValueType::Int) return double(args[i].integer);
        if (args[i].tag == ValueType::Float) return args[i].number;
        return std::nullopt;
    }
    static std::optional<bool> boolean(const std::vector<Value>& args, size_t i) {
        if (i < args.size() && args[i].tag == ValueType::Bool) return args[i].boolean;
        return std::nullopt;
    }
    static bool isText(const std::vector<Value>& args, size_t i) {
        return i < args.size() && args[i].tag == ValueType::String;
    }
};

} // namespace vesk
