#pragma once

#include <string>
#include <vector>

namespace vesk {

// Starts the updater with the command word ("update" or "rollback") and the user's arguments
// and returns its exit status. The updater is looked for beside the running `vesk`, never in
// the current folder, so a project folder cannot slip in a program of its own.
int executeUpdater(const std::string& command, const std::vector<std::string>& args);

} // namespace vesk
