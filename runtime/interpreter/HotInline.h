#pragma once

// Marks a function of the evaluator's hottest paths: forced inline in optimised builds, where it
// saves a call per node. Unoptimised builds (the sanitizer build) keep it a call: there every
// inlined copy takes stack slots of its own in the frame it is inlined into, and deep script
// recursion runs through these frames, so forced copies would cut the depth it reaches.
#ifdef __OPTIMIZE__
#define VESK_HOT_INLINE [[gnu::always_inline]]
#else
#define VESK_HOT_INLINE
#endif
