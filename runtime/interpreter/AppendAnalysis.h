#pragma once

#include "frontend/ast/AST.h"

namespace vesk {

// Marks (runtimeShortcut AppendShortcut) the statements `s += e` and `s = s + e` in `loop` that
// may append to the string of `s` in place: within one run of the loop nothing else can see
// that string. That holds when the loop mentions `s` only in its appends, in `s.length()`, in
// `s = "text"` and in statements followed at once by `s = "text"` (the string may go out there,
// `parts.push(s); s = ""`, but the variable lets go of it before the next append), and runs
// code it does not show only in those statements (calls there and `s.length()` excepted, no
// call, `new`, `await`, `use`, function, lambda or interpolated string). Leaving the loop, and
// each turn handover between script threads, ends the run (see Interpreter::appendEpoch).
void markInPlaceAppends(Statement& loop);

} // namespace vesk
