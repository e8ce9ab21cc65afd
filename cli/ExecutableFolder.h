#pragma once

#include <optional>
#include <string>

namespace vesk {

// The folder that holds the running program (from /proc/self/exe, symbolic links resolved),
// or nothing when the system does not tell.
std::optional<std::string> executableFolder();

// relative joined to the folder of the running program, or nothing when that is unknown.
std::optional<std::string> besideExecutable(const std::string& relative);

} // namespace vesk
