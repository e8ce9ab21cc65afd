#pragma once

#include "runtime/async/HeldValues.h"
#include "runtime/interpreter/CapturedStack.h"
#include "runtime/values/Value.h"

#include <exception>

namespace vesk {

// A script `throw` in flight: the thrown value and the call stack when it was thrown.
// Only `try` statements, async tasks and `interpret` catch it. The value stays a root of the
// collector while any copy of the exception lives, so every unwind and catch path may allocate.
// The frames are shared, so passing it on through each call copies none.
class VeskException : public std::exception {
public:
    VeskException(Held held, CapturedStack stackTrace)
        : value(held->get()), stackTrace(std::move(stackTrace)), held(std::move(held)) {}
    const char* what() const noexcept override { return "VeskException"; }

    Value value;
    CapturedStack stackTrace;

private:
    Held held;
};

} // namespace vesk
