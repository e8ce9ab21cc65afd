#include "vsm/tool/ProjectFiles.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/Logger.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace vsm {

Manifest ProjectFiles::readManifest(std::string* text) {
    std::string error, content;
    std::optional<Manifest> manifest;
    if (!readWholeFile("vesk.toml", content)) error = "Could not open manifest file: vesk.toml";
    else manifest = Manifest::fromString(content, &error);
    if (!manifest)
        throw VsmException(ErrorCode::ManifestParseError, "Failed to read vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
    for (const std::string& warning : manifest->warnings) Logger::instance().warning(warning);
    if (text) *text = std::move(content);
    return std::move(*manifest);
}

void ProjectFiles::saveManifest(const Manifest& manifest) {
    std::string error;
    if (!manifest.saveToFile("vesk.toml", &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
}

void ProjectFiles::saveManifestText(const std::string& text) {
    std::string error;
    if (!writeFileAtomically("vesk.toml", text, &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
}

void ProjectFiles::requireReplaceable(const std::string& path) {
    std::error_code ec;
    int code = 0;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory) code = EISDIR;
    else if (::access(".", W_OK) != 0) code = errno;
    if (code)
        throw VsmException(ErrorCode::ManifestParseError,
                           "Failed to write " + path + ": cannot replace " + path + ": " + std::strerror(code), "",
                           ExitCode::GeneralFailure);
}

std::optional<Lockfile> ProjectFiles::readLockfile() {
    std::string text;
    // A lockfile that is no regular file (or none at all) counts as absent.
    if (!readWholeFile("vesk.lock", text)) return std::nullopt;
    std::string error;
    auto lockfile = Lockfile::fromString(text, &error);
    // A lockfile that does not read (a merge left its conflict markers, say)
    // holds choices the user may want: it is reported, never replaced.
    if (!lockfile)
        throw VsmException(ErrorCode::ManifestParseError, "Failed to read vesk.lock: " + error,
                           "Mend vesk.lock (or delete it to resolve every dependency afresh); vsm leaves it as it is.",
                           ExitCode::GeneralFailure);
    return lockfile;
}

void ProjectFiles::saveLockfile(const Lockfile& lockfile) {
    // An unchanged lockfile is left alone, so a repeated install changes nothing.
    std::string current;
    if (readWholeFile("vesk.lock", current) && current == lockfile.toString()) return;
    std::string error;
    if (!lockfile.saveToFile("vesk.lock", &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.lock: " + error, "",
                           ExitCode::GeneralFailure);
}

}  // namespace vsm
