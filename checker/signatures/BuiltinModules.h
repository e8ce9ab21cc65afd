#pragma once

#include <string_view>

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The names `use` resolves to a built-in module rather than a file (exact, case-sensitive).
bool isBuiltinModuleName(std::string_view name);

// Declares the typed interface of a built-in module in the checker's current scope.
// Modules whose declarations have not been written yet declare nothing.
void declareBuiltinModule(TypeChecker& checker, std::string_view name, const SourceLocation& location);

} // namespace vesk
