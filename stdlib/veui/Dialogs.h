#pragma once

#include <string>

namespace vesk::veui {

// Writes "[title] message" and a newline to standard output; returns 1.
int showMessageBox(const std::string& title, const std::string& message);
// The headless open-file dialog: always the empty path.
std::string showFileDialogOpen();

} // namespace vesk::veui
