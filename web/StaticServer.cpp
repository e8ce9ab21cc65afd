#include "web/WebProject.h"

#include "web/LoopbackServer.h"
#include "web/StaticFiles.h"

#include <filesystem>
#include <iostream>

namespace vesk {

namespace fs = std::filesystem;

namespace {

constexpr int PortAttempts = 20;
constexpr int WaitMilliseconds = 200;

std::string rule() {
    std::string line;
    for (int i = 0; i < 40; ++i) line += "─";
    return line;
}

// The folder as the banner shows it: joined to the current folder when relative, not normalised.
std::string shownPath(const std::string& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(folder), ec);
    return ec ? folder : absolute.string();
}

} // namespace

int WebProject::serveStatic(const std::string& folder, int port) {
    std::error_code ec;
    if (!fs::exists(fs::path(folder), ec)) {
        std::cerr << "Error: Directory '" << folder << "' does not exist. Run 'vesk web build' first." << std::endl;
        return 1;
    }

    LoopbackServer server;
    bool bound = false;
    for (int attempt = 0; attempt < PortAttempts && !bound; ++attempt) bound = server.listen(port + attempt);
    if (!bound) {
        std::cerr << "Error: Could not bind HTTP server to port " << port << " or adjacent ports." << std::endl;
        return 1;
    }
    const fs::path root(folder);
    const LoopbackServer::Responder respond = [root](const std::string& path) { return StaticFiles::respond(root, path); };

    const std::string line = rule();
    std::cout << line << "\n"
              << " Vesk Web Server\n"
              << line << "\n"
              << " Local:   http://localhost:" << server.port() << "\n"
              << " Path:    " << shownPath(folder) << "\n"
              << " Target:  Browser (HTML, CSS & Vanilla JS)\n"
              << " Status:  Ready (Press Ctrl+C to stop)\n"
              << line << "\n"
              << "\n"
              << std::flush;

    while (server.isOpen()) server.handleNext(WaitMilliseconds, respond);
    return 0;
}

} // namespace vesk
