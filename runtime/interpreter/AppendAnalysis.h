#pragma once

#include "frontend/ast/AST.h"

namespace vesk {

// Marks (runtimeShortcut AppendShortcut) the statements `s += e` and `s = s + e` in `loop` that
// may append to the string of `s` in place: within one run of the loop nothing else can see
// that string. That holds when no other part of the loop names `s` (no read, no declaration),
// and the loop cannot run code it does not show (no call, `new`, `await`, `use`, function,
// lambda or interpolated string). Leaving the loop, and each turn handover between script
// threads, ends the run (see Interpreter::appendEpoch).
void markInPlaceAppends(Statement& loop);

} // namespace vesk
