#pragma once

namespace vesk {

// Whether the evaluator may take its fast paths (scopes skipped for blocks that define nothing,
// lexical addresses, compiled integer trees, counted loops, return plans, in-place appends,
// inline methods, method layouts). VESK_PLAIN_EVAL=1 at start-up turns every one of them off,
// so a program runs through the plain evaluator alone: a fast path is right only when both
// ways print the same, and the tests compare them.
bool fastPathsEnabled();

} // namespace vesk
