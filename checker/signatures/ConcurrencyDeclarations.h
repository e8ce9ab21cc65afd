#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The class Channel (a type name) and the variable `thread` of the class thread_module.
void declareThreadModule(TypeChecker& checker, const SourceLocation& location);
// The gc module object: collect, allocatedBytes and objectCount.
void declareGCModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
