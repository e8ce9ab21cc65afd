/*
 * Reads and writes vesk.toml and vesk.lock by bare name, so everything here acts on the process's
 * current folder. Failures of reading, parsing and writing all leave as a VsmException with the
 * general failure exit code; a missing vesk.lock is the one absence that counts as a normal
 * answer. Nothing is cached between calls, so each read sees what is on disk at that moment. A
 * command that changes other things first can call requireReplaceable beforehand, then save at the
 * end.
 */
#include "vsm/tool/ProjectFiles.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/Logger.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace vsm {

// A missing file, an unreadable one and a parse failure all end in `error` with no manifest, so a
// single throw serves the three. `text` receives the file's exact content, and only on success:
// when this throws, the caller's string is untouched.
Manifest ProjectFiles::readManifest(std::string* text) {
    std::string error, content, reason;
    std::optional<Manifest> manifest;
    FileRead read = readFileWhole("vesk.toml", content, MAX_PROJECT_FILE_BYTES, &reason);
    if (read == FileRead::Missing) error = "Could not open manifest file: vesk.toml";
    else if (read == FileRead::Unreadable) error = "vesk.toml " + reason;
    else manifest = Manifest::fromString(content, &error);
    if (!manifest)
        throw VsmException(ErrorCode::ManifestParseError, "Failed to read vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
    for (const std::string& warning : manifest->warnings) Logger::instance().warning(warning);
    if (text) *text = std::move(content);
    // The move is needed because dereferencing the optional gives an lvalue, which would otherwise
    // be copied.
    return std::move(*manifest);
}

void ProjectFiles::saveManifest(const Manifest& manifest) {
    std::string error;
    if (!manifest.saveToFile("vesk.toml", &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
}

// Writes the text as given, without parsing it first, so the caller answers for its being a valid
// manifest.
void ProjectFiles::saveManifestText(const std::string& text) {
    std::string error;
    if (!writeFileAtomically("vesk.toml", text, &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml: " + error, "",
                           ExitCode::GeneralFailure);
}

// Only probes and writes nothing, so a later save can still fail, for example on a full disk.
void ProjectFiles::requireReplaceable(const std::string& path) {
    std::error_code ec;
    int code = 0;
    // A link to a folder passes this test, since the link itself is what would be replaced.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory) code = EISDIR;
    else if (::access(".", W_OK) != 0) code = errno;
    if (code)
        throw VsmException(ErrorCode::ManifestParseError,
                           "Failed to write " + path + ": cannot replace " + path + ": " + std::strerror(code), "",
                           ExitCode::GeneralFailure);
}

std::optional<Lockfile> ProjectFiles::readLockfile() {
    std::string text, reason;
    FileRead read = readFileWhole("vesk.lock", text, MAX_PROJECT_FILE_BYTES, &reason);
    if (read == FileRead::Missing) return std::nullopt;
    // Whatever stands at vesk.lock may hold choices the user wants kept: one
    // that cannot be read is never taken for no lockfile (and overwritten).
    if (read == FileRead::Unreadable)
        throw VsmException(ErrorCode::FileSystemError,
                           "Cannot read vesk.lock: vesk.lock " + reason +
                               ". Nothing was resolved or written.",
                           "Put the project's lockfile at vesk.lock (or delete it to resolve every dependency "
                           "afresh); vsm leaves it as it is.",
                           ExitCode::GeneralFailure);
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
    // The comparison is on the text, so a lockfile with equal content but different layout is
    // rewritten. A file that cannot be read also falls through to the write.
    if (readWholeFile("vesk.lock", current) && current == lockfile.toString()) return;
    std::string error;
    if (!lockfile.saveToFile("vesk.lock", &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.lock: " + error, "",
                           ExitCode::GeneralFailure);
}

}  // namespace vsm
