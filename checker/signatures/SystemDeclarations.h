#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The module objects filesystem, time, os and process, and datetime with its classes
// TimeSpan and DateTime.
void declareFileSystemModule(TypeChecker& checker, const SourceLocation& location);
void declareTimeModule(TypeChecker& checker, const SourceLocation& location);
void declareDateTimeModule(TypeChecker& checker, const SourceLocation& location);
void declareOSModule(TypeChecker& checker, const SourceLocation& location);
void declareProcessModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
