#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The text library's modules, declared in the current scope by a `use` of their name.
void declareEncodingModule(TypeChecker& checker, const SourceLocation& location);
void declareCryptoModule(TypeChecker& checker, const SourceLocation& location);
// Also the classes RegexMatch and Regex, which scripts may name in annotations.
void declareRegexModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
