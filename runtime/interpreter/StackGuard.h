#pragma once

namespace vesk {

// The lowest address this thread's stack may grow to before deep recursion must stop, leaving
// `reserve` bytes for error handling. Null when the bounds cannot be found.
const char* stackLimitOfCurrentThread(unsigned long reserve);

} // namespace vesk
