#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "checker/Type.h"
#include "frontend/SourceLocation.h"

namespace vesk {

enum class SymbolKind : int32_t {
    Variable = 0,
    Function = 1,
    Class = 2,
    Module = 3,
};

// A declared name: builtins carry the default location, module members the location
// of the `use` that loaded them.
struct Symbol {
    SymbolKind kind = SymbolKind::Variable;
    std::string name;
    std::shared_ptr<Type> type;
    SourceLocation location;
    // Set where reads are any but stores still meet a declaration: a field of a class declared
    // more than once, inside its methods, holds what its `new` put there, while a store goes to
    // the field this declaration types.
    std::shared_ptr<Type> storeType;

    Symbol() = default;
    Symbol(SymbolKind kind, std::string name, std::shared_ptr<Type> type, SourceLocation location)
        : kind(kind), name(std::move(name)), type(std::move(type)), location(location) {}
};

} // namespace vesk
