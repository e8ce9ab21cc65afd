#pragma once

#include <cstddef>

namespace vesk {

// The lowest address this thread's stack may grow to before deep recursion must stop, leaving
// `reserve` bytes for error handling. Null when the bounds cannot be found.
const char* stackLimitOfCurrentThread(unsigned long reserve);

// Code that runs the current thread on a stack of its own making (not the one the thread was
// started with) names its bounds here, so that the limit above describes the stack in use.
void setStackOfCurrentThread(const char* lowest, std::size_t size);

} // namespace vesk
