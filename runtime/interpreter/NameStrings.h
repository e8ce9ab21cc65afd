#pragma once

#include "runtime/values/Name.h"
#include "runtime/values/Value.h"

#include <array>
#include <unordered_map>

namespace vesk {

class Interpreter;

// One string per name for the whole run instead of a new one per use (the text of `typeof`, the
// "name" of an error object): a string never changes, so sharing it is not seen. Names are kept
// up to a bound, since error objects may carry class names made at run time.
class NameStrings {
public:
    Value of(Interpreter& interp, Name name);

private:
    static constexpr size_t LIMIT = 256;
    static constexpr size_t RECENT = 16;
    struct Recent {
        const Name::Entry* name = nullptr;
        Value text; // pinned: only kept strings enter
    };
    std::unordered_map<Name, Value, Name::Hash> strings;
    // The names met last sit in a small table by hash, read before the map.
    std::array<Recent, RECENT> recents{};
};

} // namespace vesk
