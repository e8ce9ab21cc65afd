#pragma once

#include "runtime/interpreter/StackFrame.h"
#include "runtime/values/Value.h"

#include <exception>
#include <vector>

namespace vesk {

// A script `throw` in flight: the thrown value and the call stack when it was thrown.
// Only `try` statements, async tasks and `interpret` catch it.
class VeskException : public std::exception {
public:
    VeskException(Value value, std::vector<StackFrame> stackTrace)
        : value(value), stackTrace(std::move(stackTrace)) {}
    const char* what() const noexcept override { return "VeskException"; }

    Value value;
    std::vector<StackFrame> stackTrace;
};

} // namespace vesk
