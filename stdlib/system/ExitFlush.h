#pragma once

#include <cstdint>
#include <functional>

namespace vesk::stdlib {

// Writers that buffer output (CSV writers) register a flush here while they are open, so a
// script that ends the process with `process.exit` loses none of what they were given.
class ExitFlush {
public:
    using Token = uint64_t;
    static Token add(std::function<void()> flush);
    static void remove(Token token);
    // Runs every registered flush, then flushes the C and C++ standard streams.
    static void runAll();
};

} // namespace vesk::stdlib
