#include "web/StaticFiles.h"

#include "web/ProjectFiles.h"

#include <cerrno>
#include <cstring>

namespace vesk {

namespace fs = std::filesystem;

namespace {

StaticFileResponse plain(int status, std::string body) {
    StaticFileResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// A regular file (or a link to one) that can be served; a pipe or device would block or never
// end. Any failure of the query (a name too long, a folder that may not be searched) counts as
// no file.
bool isServableFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && !ec;
}

} // namespace

std::string StaticFiles::contentTypeFor(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
    if (extension == ".css") return "text/css; charset=utf-8";
    if (extension == ".js" || extension == ".mjs") return "application/javascript; charset=utf-8";
    if (extension == ".json") return "application/json; charset=utf-8";
    if (extension == ".svg") return "image/svg+xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".gif") return "image/gif";
    if (extension == ".ico") return "image/x-icon";
    if (extension == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

StaticFileResponse StaticFiles::respond(const fs::path& root, const std::string& requestPath) {
    std::string path = requestPath.empty() || requestPath == "/" ? std::string("/index.html") : requestPath;
    if (path.find("..") != std::string::npos) return plain(403, "Forbidden");
    // A file name cannot hold a NUL byte; the system would read the name only up to it.
    if (path.find('\0') != std::string::npos) return plain(404, "404 Not Found");

    size_t start = path.find_first_not_of("/\\");
    fs::path file = start == std::string::npos ? root : root / path.substr(start);
    if (!isServableFile(file)) file = root / "index.html";
    if (!isServableFile(file)) return plain(404, "404 Not Found");

    std::string reason;
    auto content = readTextFile(file, reason);
    if (!content) {
        if (reason == std::strerror(EACCES)) return plain(403, "Forbidden");
        return plain(500, "500 Internal Server Error");
    }
    StaticFileResponse response;
    response.contentType = contentTypeFor(file);
    response.noCache = true;
    response.body = std::move(*content);
    return response;
}

} // namespace vesk
