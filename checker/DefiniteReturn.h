#pragma once

#include <memory>

#include "frontend/ast/AST.h"

namespace vesk {

// Whether every path through the statement ends in a return or a throw. Loops and
// switches never count; a match counts only with a wildcard arm.
bool checkDefinitelyReturns(const std::shared_ptr<Statement>& statement);

} // namespace vesk
