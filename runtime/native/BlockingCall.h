#pragma once

#include "runtime/async/ThreadTurns.h"
#include "runtime/native/NativeApi.h"

#include <utility>

namespace vesk {

// Runs `wait`, a call that may block (a file, pipe or socket wait, a child process), letting
// the other script threads evaluate meanwhile. `wait` runs without the turn: it must touch
// no interpreter state and no script value, so what it needs is copied out first.
template <typename Wait> auto blockingCall(Interpreter& interp, Wait&& wait) {
    if (ThreadTurns* turns = native::threadTurns(interp)) return turns->blocking(std::forward<Wait>(wait));
    return wait();
}

} // namespace vesk
