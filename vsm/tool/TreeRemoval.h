#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm {

// Removes `root` and everything below it without following symbolic links, and goes on past
// what cannot be removed, so that everything removable is gone. Returns one line per path
// that stayed ("<path>: <reason>"), folders after their contents; empty when all went or
// `root` did not exist.
std::vector<std::string> removeTree(const std::filesystem::path& root);

// The failures of removeTree as one message: at most `shown` paths, then how many more.
std::string describeRemovalFailures(const std::vector<std::string>& failures, size_t shown = 10);

}  // namespace vsm
