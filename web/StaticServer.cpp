#include "web/WebProject.h"

#include <iostream>

namespace vesk {

// Placeholder until the networking library's HTTP server joins the build.
int WebProject::serveStatic(const std::string&, int) {
    std::cerr << "Error: the development server is not available in this build" << std::endl;
    return 1;
}

} // namespace vesk
