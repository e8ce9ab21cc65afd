#include "runtime/interpreter/FastPaths.h"

#include <cstdlib>
#include <cstring>

namespace vesk {

namespace {

bool plainEvaluationAsked() {
    const char* plain = std::getenv("VESK_PLAIN_EVAL");
    return plain && *plain && std::strcmp(plain, "0") != 0;
}

} // namespace

bool fastPathsEnabled() {
    // Read once, on the first question (the first node evaluated): a run never mixes both ways.
    static const bool enabled = !plainEvaluationAsked();
    return enabled;
}

} // namespace vesk
