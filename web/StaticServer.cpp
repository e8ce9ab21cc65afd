/*
 * Serves a folder over HTTP on the loopback address until the listening socket closes. The folder
 * is checked and the port bound before the banner is printed, because the fallback may settle on
 * another port than the one asked for. One handler answers each GET: it asks StaticFiles for an
 * answer and copies the status, headers and content into the response.
 */
#include "web/WebProject.h"

#include "stdlib/net/HttpServer.h"
#include "web/StaticFiles.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace vesk {

namespace fs = std::filesystem;

namespace {

// The requested port counts as the first attempt: starting at 8080, the last port tried is 8099.
constexpr int PORT_ATTEMPTS = 20;
constexpr int WAIT_MILLISECONDS = 200;

std::string rule() {
    std::string line;
    // The dash takes three bytes in UTF-8, so it is appended as a string and not as a char; the
    // line is 40 characters long but 120 bytes.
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
    // With an error code passed in, a failing query yields false and does not throw, so it is
    // reported as a missing folder too.
    if (!fs::exists(fs::path(folder), ec)) {
        std::cerr << "Error: Directory '" << folder << "' does not exist. Run 'vesk web build' first." << std::endl;
        return 1;
    }

    stdlib::HttpServer server;
    if (!server.listenWithFallback("127.0.0.1", port, PORT_ATTEMPTS)) {
        std::cerr << "Error: Could not bind HTTP server to port " << port << " or adjacent ports." << std::endl;
        return 1;
    }

    const fs::path root(folder);
    stdlib::HttpHandler handler = [root](const std::shared_ptr<stdlib::HttpRequest>& request,
                                         const std::shared_ptr<stdlib::HttpResponse>& response) {
        StaticFileResponse answer = StaticFiles::respond(root, request->path);
        response->status(answer.status);
        if (!answer.contentType.empty()) response->headers.set("Content-Type", answer.contentType);
        if (answer.noCache) response->headers.set("Cache-Control", "no-cache");
        // An opened file takes precedence; the text body is sent only for answers without one,
        // such as a 404.
        if (answer.file) response->sendFile(std::move(answer.file));
        else response->send(answer.body);
    };
    server.get("/", handler);
    server.get("/*", handler);

    const std::string line = rule();
    std::cout << line << "\n"
              << " Vesk Web Server\n"
              << line << "\n"
              << " Local:   http://localhost:" << server.port << "\n"
              << " Path:    " << shownPath(folder) << "\n"
              << " Target:  Browser (HTML, CSS & Vanilla JS)\n"
              << " Status:  Ready (Press Ctrl+C to stop)\n"
              << line << "\n"
              << "\n"
              << std::flush;

    while (server.isOpen()) server.handleNext(WAIT_MILLISECONDS);
    return 0;
}

} // namespace vesk
