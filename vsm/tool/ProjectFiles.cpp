#include "vsm/tool/ProjectFiles.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/VsmException.h"

#include <filesystem>

namespace vsm {

Manifest ProjectFiles::readManifest() {
    std::string error;
    auto manifest = Manifest::fromFile("vesk.toml", &error);
    if (!manifest)
        throw VsmException(ErrorCode::ManifestParseError, "Failed to read vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
    return std::move(*manifest);
}

void ProjectFiles::saveManifest(const Manifest& manifest) {
    std::string error;
    if (!manifest.saveToFile("vesk.toml", &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
}

std::optional<Lockfile> ProjectFiles::readLockfile() {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status("vesk.lock", ec))) return std::nullopt;
    return Lockfile::fromFile("vesk.lock");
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
