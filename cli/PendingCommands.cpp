#include "cli/CLI.h"

#include <iostream>

// Commands whose subsystems are not part of this build yet. Each keeps its place in the
// dispatcher and says so clearly; the subsystem replaces its function here when it lands.

namespace vesk {

int CLI::unavailable(const std::string& command) {
    std::cerr << "Error: '" << command << "' is not available in this build" << std::endl;
    return 1;
}


} // namespace vesk
