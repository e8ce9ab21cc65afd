#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

class Environment;

// Released scopes kept for reuse, at most LIMIT of them: enough that recursion some hundreds of
// calls deep finds its scopes back in the pool instead of leaving garbage on every call. A fixed
// array: taking and giving back a scope is a load and a store, with no growth to check on the
// call path.
class ScopePool {
public:
    static constexpr uint32_t LIMIT = 1024;

    bool empty() const { return count == 0; }
    bool full() const { return count == LIMIT; }
    size_t size() const { return count; }
    Environment* take() { return scopes[--count]; } // not empty
    void give(Environment* scope) { scopes[count++] = scope; } // not full
    void clear() { count = 0; }
    Environment* const* begin() const { return scopes; }
    Environment* const* end() const { return scopes + count; }

private:
    Environment* scopes[LIMIT];
    uint32_t count = 0;
};

} // namespace vesk
