#include "vsm/tool/PackageArchive.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/tool/Crc32.h"
#include "vsm/tool/ArchiveWriter.h"
#include "vsm/tool/PackingRules.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/TextOutput.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vsm {

namespace {

constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr uint32_t END_SIGNATURE = 0x06054B50;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

uint32_t get16(const std::string& in, size_t at) {
    return uint32_t(uint8_t(in[at])) | (uint32_t(uint8_t(in[at + 1])) << 8);
}

uint32_t get32(const std::string& in, size_t at) { return get16(in, at) | (get16(in, at + 2) << 16); }

// One file to pack: its name in the archive and where its bytes are read.
struct PackItem {
    std::string name;
    fs::path source;
};

struct SourceWalk {
    const fs::path& projectDir;
    const fs::path& canonicalProject;
    PackingRules& rules;
    std::vector<PackItem>& items;
    std::vector<std::string>& leftOut;
};

// Where the bytes of the link `path` come from: its target, when that is a
// regular file inside the project that would be packed itself. Otherwise
// false with the reason it stays out.
bool linkTarget(SourceWalk& walk, const fs::path& path, fs::path& source, std::string& why) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    if (ec) return why = "a link whose target does not exist", false;
    if (!PathSecurity::isPathWithin(target, walk.canonicalProject))
        return why = "a link to a place outside the project", false;
    std::string shown = target.lexically_relative(walk.canonicalProject).generic_string();
    if (fs::is_directory(target, ec)) return why = "a link to a folder, which is not followed", false;
    if (auto excluded = walk.rules.linkedFileLeftOut(shown)) return why = "a link to " + shown + ", " + *excluded, false;
    if (!fs::is_regular_file(target, ec)) return why = "a link to something that is not a regular file", false;
    source = target;
    return true;
}

// Files under src/, in name order so that a project always packs the same.
// What git would ignore stays out (a secret in src/.env, say), and so does a
// link unless it leads to a file that would be packed itself.
void collectSources(SourceWalk& walk, const fs::path& folder, int depth) {
    if (depth > 256) return;
    std::vector<fs::directory_entry> children;
    for (const fs::directory_entry& child : fs::directory_iterator(folder)) children.push_back(child);
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& child : children) {
        std::error_code ec;
        std::string name = child.path().lexically_relative(walk.projectDir).generic_string();
        if (child.is_symlink(ec)) {
            if (auto excluded = walk.rules.leftOut(name, false)) {
                walk.leftOut.push_back(name + " (" + *excluded + ")");
                continue;
            }
            fs::path source;
            std::string why;
            if (linkTarget(walk, child.path(), source, why)) walk.items.push_back({name, source});
            else walk.leftOut.push_back(name + " (" + why + ")");
            continue;
        }
        bool isFolder = child.is_directory(ec);
        if (!isFolder && !child.is_regular_file(ec)) continue;  // a FIFO, socket or device is never packed
        if (auto excluded = walk.rules.leftOut(name, isFolder)) {
            walk.leftOut.push_back((isFolder ? name + "/" : name) + " (" + *excluded + ")");
            continue;
        }
        if (isFolder) collectSources(walk, child.path(), depth + 1);
        else walk.items.push_back({name, child.path()});
    }
}

// vesk.toml, README.md and LICENSE are packed when present; one that is a
// link follows the rule of links. False with `why` when it stays out.
bool addTopLevelFile(SourceWalk& walk, const char* name, std::string* why = nullptr) {
    fs::path path = walk.projectDir / name;
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return false;
    if (fs::is_symlink(status)) {
        fs::path source;
        std::string reason;
        if (linkTarget(walk, path, source, reason)) {
            walk.items.push_back({name, source});
            return true;
        }
        walk.leftOut.push_back(std::string(name) + " (" + reason + ")");
        if (why) *why = reason;
        return false;
    }
    if (!fs::is_regular_file(status)) return false;
    walk.items.push_back({name, path});
    return true;
}

// Validates one local entry at `at` and returns the offset after it, or 0 with `error`.
size_t readEntry(const std::string& bytes, size_t at, const std::string& shownPath, ArchiveEntry& entry,
                 std::string* error) {
    if (bytes.size() - at < 30) return fail(error, "Archive is truncated: " + shownPath), 0;
    uint32_t flags = get16(bytes, at + 6);
    uint32_t method = get16(bytes, at + 8);
    uint32_t crc = get32(bytes, at + 14);
    uint32_t compressedSize = get32(bytes, at + 18);
    uint32_t size = get32(bytes, at + 22);
    uint32_t nameLength = get16(bytes, at + 26);
    uint32_t extraLength = get16(bytes, at + 28);
    size_t cursor = at + 30;
    if (bytes.size() - cursor < uint64_t(nameLength) + extraLength)
        return fail(error, "Archive is truncated: " + shownPath), 0;
    entry.path.assign(bytes, cursor, nameLength);
    cursor += nameLength + extraLength;
    const std::string quoted = "Archive entry '" + entry.path + "' ";
    if (flags & 0x0001) return fail(error, quoted + "is encrypted."), 0;
    if (flags & 0x0008) return fail(error, quoted + "uses a data descriptor, which .vsm archives never do."), 0;
    if (method != 0) return fail(error, quoted + "is compressed; .vsm archives hold stored entries only."), 0;
    if (compressedSize != size) return fail(error, quoted + "has differing stored and original sizes."), 0;
    if (bytes.size() - cursor < size) return fail(error, "Archive is truncated: " + shownPath), 0;
    entry.data.assign(bytes.begin() + cursor, bytes.begin() + cursor + size);
    if (crc32(entry.data.data(), entry.data.size()) != crc) return fail(error, quoted + "fails its CRC-32 check."), 0;
    return cursor + size;
}

bool writeEntry(const fs::path& destination, const ArchiveEntry& entry, std::string* error) {
    std::error_code ec;
    if (!entry.path.empty() && entry.path.back() == '/') {
        fs::create_directories(destination, ec);
        if (ec && !fs::is_directory(destination))
            return fail(error, "Failed to write extracted file: " + destination.string());
        return true;
    }
    fs::create_directories(destination.parent_path(), ec);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error, "Failed to write extracted file: " + destination.string());
    out.write(reinterpret_cast<const char*>(entry.data.data()), static_cast<std::streamsize>(entry.data.size()));
    out.close();
    if (!out) return fail(error, "Failed to write extracted file: " + destination.string());
    return true;
}

}  // namespace

bool PackageArchive::createArchive(const fs::path& projectDir, const fs::path& outputPath, std::string* checksum,
                                   std::vector<std::string>* names, std::string* error,
                                   std::vector<std::string>* leftOut, uint64_t* archiveBytes) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(projectDir / "vesk.toml", ec)))
        return fail(error, "Project missing vesk.toml manifest.");
    fs::path canonicalProject = fs::canonical(projectDir);
    PackingRules rules;
    if (!rules.load(canonicalProject, error)) return false;
    std::vector<PackItem> items;
    std::vector<std::string> excluded;
    SourceWalk walk{projectDir, canonicalProject, rules, items, excluded};
    std::string why;
    if (!addTopLevelFile(walk, "vesk.toml", &why)) {
        if (leftOut) *leftOut = std::move(excluded);
        return fail(error, "vesk.toml cannot be packed: it is " + (why.empty() ? "no regular file" : why) + ".");
    }
    addTopLevelFile(walk, "README.md");
    addTopLevelFile(walk, "LICENSE");
    size_t beforeSources = items.size();
    fs::path src = projectDir / "src";
    if (fs::is_directory(src, ec) && PathSecurity::isPathWithin(src, projectDir)) collectSources(walk, src, 0);
    if (leftOut) *leftOut = excluded;
    if (items.size() == beforeSources) return fail(error, "Project contains no source files under src/.");
    // The sizes are known before anything is read: a project the format
    // cannot hold is refused before an output file exists.
    std::vector<ArchiveWriter::PlannedFile> planned;
    planned.reserve(items.size());
    for (const PackItem& item : items) {
        uint64_t size = fs::file_size(item.source, ec);
        planned.push_back({item.name, ec ? 0 : size});  // an unreadable file is reported when it is read
    }
    if (!ArchiveWriter::fits(planned, error)) return false;

    // A dry run packs into nothing: every check runs and nothing is written.
    std::optional<AtomicFileWriter> output;
    if (!outputPath.empty()) {
        if (!outputPath.parent_path().empty()) fs::create_directories(outputPath.parent_path());
        output.emplace(outputPath.string());
        std::string openError;
        if (!output->open(&openError))
            return fail(error, "Failed to create archive file: " + outputPath.string() + " (" + openError + ")");
    }
    ArchiveWriter writer(output ? output->fd() : -1);
    for (const PackItem& item : items)
        if (!writer.addFile(item.name, item.source, error)) return false;
    if (!writer.finish(error)) return false;
    std::string commitError;
    if (output && !output->commit(&commitError))
        return fail(error, "Failed to create archive file: " + outputPath.string() + " (" + commitError + ")");
    if (checksum) *checksum = writer.checksum();
    if (archiveBytes) *archiveBytes = writer.size();
    if (names) {
        names->clear();
        for (const PackItem& item : items) names->push_back(item.name);
    }
    return true;
}

bool PackageArchive::writeEntries(const fs::path& outputPath, const std::vector<ArchiveEntry>& entries,
                                  std::string* error) {
    std::vector<ArchiveWriter::PlannedFile> planned;
    planned.reserve(entries.size());
    for (const ArchiveEntry& entry : entries) planned.push_back({entry.path, entry.data.size()});
    if (!ArchiveWriter::fits(planned, error)) return false;
    AtomicFileWriter output(outputPath.string());
    std::string writeError;
    if (!output.open(&writeError))
        return fail(error, "Failed to create archive file: " + outputPath.string() + " (" + writeError + ")");
    ArchiveWriter writer(output.fd());
    for (const ArchiveEntry& entry : entries)
        if (!writer.addBytes(entry.path, entry.data.data(), entry.data.size(), error)) return false;
    if (!writer.finish(error)) return false;
    if (!output.commit(&writeError))
        return fail(error, "Failed to create archive file: " + outputPath.string() + " (" + writeError + ")");
    return true;
}

bool PackageArchive::readEntries(const fs::path& archivePath, std::vector<ArchiveEntry>& entries, std::string* error) {
    std::string bytes;
    if (!readWholeFile(archivePath.string(), bytes, MAX_ARCHIVE_BYTES)) return fail(error, "Could not open archive: " + archivePath.string());
    const std::string shown = archivePath.string();
    size_t at = 0;
    std::vector<ArchiveEntry> read;
    for (;;) {
        if (bytes.size() - at < 4) return fail(error, "Archive is truncated: " + shown);
        uint32_t signature = get32(bytes, at);
        if (signature == CENTRAL_SIGNATURE || signature == END_SIGNATURE) break;
        if (signature != LOCAL_SIGNATURE) return fail(error, "Not a package archive: " + shown);
        ArchiveEntry entry;
        at = readEntry(bytes, at, shown, entry, error);
        if (at == 0) return false;
        read.push_back(std::move(entry));
    }
    for (ArchiveEntry& entry : read) entries.push_back(std::move(entry));
    return true;
}

bool PackageArchive::extractArchive(const fs::path& archivePath, const fs::path& targetDir, std::string* error,
                                    const Finish& finish) {
    std::vector<ArchiveEntry> entries;
    if (!readEntries(archivePath, entries, error)) return false;
    if (entries.empty() && !finish) return true;

    // The folder is filled beside its final place and put there only when
    // whole, so a failure or a kill leaves the old folder, or none, in place.
    std::error_code ec;
    fs::path parent = targetDir.parent_path().empty() ? fs::path(".") : targetDir.parent_path();
    std::string pattern = (parent / ("." + targetDir.filename().string() + STAGING_INFIX + "XXXXXX")).string();

    // Every name is checked before anything is written.
    fs::path stagingFolder = fs::absolute(pattern, ec);
    for (const ArchiveEntry& entry : entries) {
        if (!PathSecurity::isSafeRelativePath(entry.path))
            return fail(error, "Path traversal security violation in archive entry: " + shownName(entry.path, 200));
        std::string unmakeable = PathSecurity::whyNotCreatable(stagingFolder, entry.path);
        if (!unmakeable.empty())
            return fail(error, "Archive entry " + shownName(entry.path, 60) + " cannot be unpacked: " + unmakeable);
    }
    fs::create_directories(parent);
    if (!mkdtemp(pattern.data())) return fail(error, "Failed to write extracted file: " + targetDir.string());
    fs::path staging(pattern);
    fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, ec);
    auto abandon = [&](bool result) {
        fs::remove_all(staging, ec);
        return result;
    };
    // Entries go into the new staging folder, never through whatever the
    // target holds (a link put there leads nowhere, as it is replaced whole);
    // the check guards against a link appearing in the staging folder itself.
    for (const ArchiveEntry& entry : entries) {
        if (!PathSecurity::isPathWithin(staging / entry.path, staging))
            return abandon(fail(error, "Archive path escapes target directory: " + shownName(entry.path, 200)));
        if (!writeEntry(staging / entry.path, entry, error)) return abandon(false);
    }
    if (finish && !finish(staging, error)) return abandon(false);

    if (fs::exists(fs::symlink_status(targetDir, ec))) {
        // One step swaps the old folder out, so the target never goes missing.
        if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, targetDir.c_str(), RENAME_EXCHANGE) != 0)
            return abandon(fail(error, "Failed to replace " + targetDir.string() + ": " + std::strerror(errno)));
        return abandon(true);  // the staging path now holds the old folder
    }
    fs::rename(staging, targetDir, ec);
    if (ec) return abandon(fail(error, "Failed to write extracted file: " + targetDir.string()));
    return true;
}

}  // namespace vsm
