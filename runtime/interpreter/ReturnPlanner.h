#pragma once

namespace vesk {

class BlockStmt;

// Looks at a function body after a call ran it, and gives it a ReturnPlan (see NodeCache.h)
// when it is made only of guards, `let`s, assignments, expression statements and a last return
// (or a last if/else chain whose arms only return, or none) whose conditions are compiled by
// now. A body that cannot have one is marked so and never looked at again; a body whose guards
// are not all compiled yet is looked at again after a few more calls.
void considerReturnPlan(BlockStmt& body);

} // namespace vesk
