#pragma once

#include <cstddef>

namespace vesk {

// Runs a command on a stack far larger than the usual 8 MiB, so that deep but legal programs
// can recurse deeply in the parser, the checker and the interpreter. The memory is only
// reserved; pages are committed as the stack actually grows.
class CommandStack {
public:
    // Calls `body(data)` on a fresh stack of `size` bytes and returns once it is done; false
    // (and `body` not called) when no such stack could be set up.
    static bool run(std::size_t size, void (*body)(void*), void* data);
};

} // namespace vesk
