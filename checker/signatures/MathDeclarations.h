#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The math module object: thirteen float functions, declared in the current scope.
void declareMathModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
