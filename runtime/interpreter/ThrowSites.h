#pragma once

#include "frontend/ast/AST.h"

namespace vesk {

// Marks the calls (`CallExpr::passesThrow`) a script exception may leave as the Throw signal:
// those whose result goes straight to code that stops on a pending signal and does nothing
// more (an expression statement, a `let`, an assignment to a name, field or element, a return,
// a condition, an operand of an operator among those, an argument of a call or an element of an
// array or tuple literal among those). Any other call turns a pending exception into a
// VeskException as it ends, so an unmarked call is safe.
void markThrowSites(const Program& program);

} // namespace vesk
