#pragma once

#include <string>

namespace vesk::stdlib {

// Why the in-memory engine did not carry out a statement: an error that SQLite gives for it
// too, or something the engine cannot answer as SQLite would (`unsupported`), which it
// refuses rather than answer otherwise. Thrown inside the engine, caught per statement.
struct SqlRefusal {
    std::string message;
    bool unsupported = false;
};

[[noreturn]] void failStatement(std::string message);
[[noreturn]] void refuseUnsupported(const std::string& what);

} // namespace vesk::stdlib
