#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The networking modules, declared in the current scope by a `use` of their name, with the
// classes their functions return (which scripts may also name in annotations).
void declareUrlModule(TypeChecker& checker, const SourceLocation& location);
void declareNetModule(TypeChecker& checker, const SourceLocation& location);
void declareHttpModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
