#pragma once

#include "frontend/SourceLocation.h"
#include "frontend/ast/ValueCheck.h"

#include <memory>
#include <string>

namespace vesk {

class Type;

// A parameter of a function, lambda or component, held by value in its node.
struct Parameter {
    std::string name;
    std::string typeName; // canonical annotation text
    SourceLocation location;
    std::shared_ptr<Type> resolvedType; // written by the checker
    ValueCheck valueCheck = ValueCheck::None; // written by the checker: arguments are not compared

    Parameter() = default;
    Parameter(std::string name, std::string typeName, SourceLocation location)
        : name(std::move(name)), typeName(std::move(typeName)), location(location) {}
};

} // namespace vesk
