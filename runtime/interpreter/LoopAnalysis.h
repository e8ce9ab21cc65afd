#pragma once

#include "frontend/ast/AST.h"

#include <string>

namespace vesk {

// Whether running `body` may change the variable `name`: true when the body assigns or
// increments that name, or can run code it cannot see (a call, `new`, `await`, `use`, an
// interpolated string). The counted-loop shortcut freezes a loop limit only when this is false.
bool bodyMayChange(Statement& body, const std::string& name);

} // namespace vesk
