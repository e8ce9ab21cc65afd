#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The numeric library's modules, declared in the current scope by a `use` of their name.
void declareRandomModule(TypeChecker& checker, const SourceLocation& location);
void declareStatisticsModule(TypeChecker& checker, const SourceLocation& location);
// Also the class Tensor, which scripts may name in annotations.
void declareTensorModule(TypeChecker& checker, const SourceLocation& location);
// One block for both names: the classes Vector and Matrix and the modules algebra and vector.
void declareAlgebraModule(TypeChecker& checker, const SourceLocation& location);
void declareVectorModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
