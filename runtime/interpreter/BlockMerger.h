#pragma once

#include "frontend/ast/AST.h"

namespace vesk {

// Lets blocks and `for` loops whose names nobody else can see run in the scope around them
// instead of one of their own: a loop body with a `let` then costs no scope per iteration, a
// counted loop none per run, and the names around them are a scope nearer.
//
// A block (or loop) is merged when merging cannot change what any name means:
//   - nothing in it can capture its scope (no function, lambda or class declaration, no `use`);
//   - every read or write of a name it declares, anywhere in the program, means either that
//     block's own binding (read after the declaration, inside the block) or a binding of a
//     scope that is not around the block (a sibling's, or a nested one that shadows it);
//   - the scope it joins is one whose names are known in advance (not the top level of a
//     file, not a method's scope).
// Names inside interpolated strings count as read where the string stands. Anything the walk
// does not know (web nodes inside functions, `use` inside functions, a declaration that is a
// bare loop or branch body) leaves every block of the program in a scope of its own.
//
// Merged blocks get a BlockCache saying so, merged loops a ForCache, which the scope resolver
// and the evaluator both follow. Nothing is merged when fast paths are off.
class BlockMerger {
public:
    static void mergeBlocks(const Program& program);
};

} // namespace vesk
