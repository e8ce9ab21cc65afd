#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The thread module object (spawn) and the global Channel constructor it brings along.
void declareThreadModule(TypeChecker& checker, const SourceLocation& location);
// The gc module object: collect, allocatedBytes and objectCount.
void declareGCModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
