/*
 * Builds a project and serves its dist folder, or serves what an earlier build left there; a
 * failed build ends dev with its status before any serving.
 */
#include "web/WebProject.h"

#include <filesystem>
#include <iostream>

namespace vesk {

namespace fs = std::filesystem;

int WebProject::dev(const std::string& folder, int port) {
    std::cout << "Compiling Vesk Web project..." << std::endl;
    int status = build(folder);
    if (status != 0) return status;
    return serveStatic((fs::path(folder) / "dist").string(), port);
}

int WebProject::preview(const std::string& folder, int port) {
    return serveStatic((fs::path(folder) / "dist").string(), port);
}

} // namespace vesk
