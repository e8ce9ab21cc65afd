#pragma once

#include "frontend/SourceLocation.h"

#include <stdexcept>
#include <string>

namespace vesk {

// A standard exception (a failed allocation, a library's own error) that left a native
// function, tagged with the script call that ran it, so the run's error points at that line.
// Same text as the original; try statements pass it by like any standard exception.
class NativeFailure : public std::runtime_error {
public:
    NativeFailure(const std::string& text, SourceLocation location)
        : std::runtime_error(text), location(location) {}

    SourceLocation location;
};

} // namespace vesk
