#pragma once

#include "stdlib/net/FileBody.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vesk {

// One answer of the development server.
struct StaticFileResponse {
    int status = 200;
    std::string contentType; // empty: the server's default (plain text)
    bool noCache = false;    // "Cache-Control: no-cache"
    std::string body;        // the text of an answer without a file
    // The file served, opened: its bytes are read as the peer takes them, never held whole.
    std::shared_ptr<stdlib::FileBody> file;
};

// What the development server answers for a GET of `requestPath` (the target before "?",
// undecoded) under `root`: the file, else the root's index.html for any path without a file of
// its own, 403 for any path holding "..", 404 when there is not even an index.html, and an
// error status, never an empty 200, for a file that exists but cannot be read. A file whose
// real path lies outside `root` (reached through a link) counts as no file of its own.
class StaticFiles {
public:
    static StaticFileResponse respond(const std::filesystem::path& root, const std::string& requestPath);
    static std::string contentTypeFor(const std::filesystem::path& file);
};

} // namespace vesk
