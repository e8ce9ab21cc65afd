#pragma once

#include "runtime/native/NativeApi.h"

#include <cerrno>

namespace vesk {

// Whether a failed call ran out of file descriptors (the process's or the whole system's).
inline bool descriptorsRanOut(int error) { return error == EMFILE || error == ENFILE; }

// Runs `attempt`, which opens something and says whether it succeeded. When it failed for want
// of a file descriptor, a collection closes the files and connections that nothing reaches any
// more, and the attempt runs once more.
template <typename Attempt> bool openOrCollect(Interpreter& interp, Attempt attempt) {
    errno = 0;
    if (attempt()) return true;
    if (!descriptorsRanOut(errno)) return false;
    native::collector(interp).collect();
    errno = 0;
    return attempt();
}

} // namespace vesk
