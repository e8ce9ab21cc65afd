/*
 * Answers dialog calls without a window: messages go to standard output and no file is chosen.
 */
#include "stdlib/veui/Dialogs.h"

#include <cstdio>

namespace vesk::veui {

int showMessageBox(const std::string& title, const std::string& message) {
    std::string line = "[" + title + "] " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 1;
}

std::string showFileDialogOpen() { return {}; }

} // namespace vesk::veui
