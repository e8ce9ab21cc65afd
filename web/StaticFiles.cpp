#include "web/StaticFiles.h"

#include <cerrno>
#include <optional>

namespace vesk {

namespace fs = std::filesystem;

namespace {

StaticFileResponse plain(int status, std::string body) {
    StaticFileResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// True when `path`, made of no `..` and no link, names `folder` or something below it.
bool liesWithin(const fs::path& path, const fs::path& folder) {
    auto inner = path.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
        if (outer->empty()) continue; // the empty last element of a folder written with a slash
        if (inner == path.end() || *inner != *outer) return false;
    }
    return true;
}

// The real path of a regular file (or of a link to one) that may be served: it lies inside
// the served folder, whatever links lead to it, and it is no pipe or device, which would block
// or never end. Nothing when the file is outside or missing, or when any query fails (a name
// too long, a folder that may not be searched).
std::optional<fs::path> servableFile(const fs::path& path, const fs::path& realRoot) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec || !liesWithin(real, realRoot)) return std::nullopt;
    if (!fs::is_regular_file(real, ec) || ec) return std::nullopt;
    return real;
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

    std::error_code ec;
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) return plain(404, "404 Not Found");
    size_t start = path.find_first_not_of("/\\");
    fs::path file = start == std::string::npos ? root : root / path.substr(start);
    std::optional<fs::path> real = servableFile(file, realRoot);
    if (!real) {
        file = root / "index.html";
        real = servableFile(file, realRoot);
    }
    if (!real) return plain(404, "404 Not Found");

    std::shared_ptr<stdlib::FileBody> content = stdlib::FileBody::open(real->string());
    if (!content) {
        if (errno == EACCES) return plain(403, "Forbidden");
        return plain(500, "500 Internal Server Error");
    }
    StaticFileResponse response;
    response.contentType = contentTypeFor(file);
    response.noCache = true;
    response.file = std::move(content);
    return response;
}

} // namespace vesk
