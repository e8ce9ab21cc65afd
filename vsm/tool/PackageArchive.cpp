#include "vsm/tool/PackageArchive.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/tool/Crc32.h"
#include "vsm/tool/IgnoreRules.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/Sha256.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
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
constexpr uint64_t MAX_OFFSET = PackageArchive::MAX_ARCHIVE_BYTES;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

uint32_t get16(const std::string& in, size_t at) {
    return uint32_t(uint8_t(in[at])) | (uint32_t(uint8_t(in[at + 1])) << 8);
}

uint32_t get32(const std::string& in, size_t at) { return get16(in, at) | (get16(in, at + 2) << 16); }

bool readFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

struct SourceWalk {
    const fs::path& projectDir;
    const fs::path& canonicalProject;
    IgnoreRules& ignore;
    std::vector<ArchiveEntry>& entries;
    std::vector<std::string>& names;
    std::vector<std::string>* leftOut;
};

// Files under src/, in name order so that a project always packs the same.
// Links are followed only when their target stays inside the project; what
// the project's .gitignore files exclude stays out (a secret in src/.env, say).
void collectSources(SourceWalk& walk, const fs::path& folder, int depth) {
    if (depth > 256) return;
    std::string folderName = folder.lexically_relative(walk.projectDir).generic_string();
    walk.ignore.addFile(folder / ".gitignore", folderName);
    std::vector<fs::directory_entry> children;
    for (const fs::directory_entry& child : fs::directory_iterator(folder)) children.push_back(child);
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& child : children) {
        std::error_code ec;
        bool isLink = child.is_symlink(ec);
        if (isLink && !PathSecurity::isPathWithin(child.path(), walk.canonicalProject)) continue;
        std::string name = child.path().lexically_relative(walk.projectDir).generic_string();
        bool isFolder = child.is_directory(ec);
        if (walk.ignore.ignores(name, isFolder)) {
            if (walk.leftOut) walk.leftOut->push_back(isFolder ? name + "/" : name);
            continue;
        }
        if (isFolder) {
            if (!isLink) collectSources(walk, child.path(), depth + 1);
            continue;
        }
        if (!child.is_regular_file(ec)) continue;
        ArchiveEntry entry;
        if (!readFile(child.path(), entry.data)) continue;
        entry.path = name;
        walk.names.push_back(entry.path);
        walk.entries.push_back(std::move(entry));
    }
}

void addTopLevelFile(const fs::path& projectDir, const char* name, std::vector<ArchiveEntry>& entries,
                     std::vector<std::string>& names) {
    fs::path path = projectDir / name;
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::is_directory(path, ec)) return;
    if (fs::is_symlink(path, ec) && !PathSecurity::isPathWithin(path, projectDir)) return;
    ArchiveEntry entry;
    if (!readFile(path, entry.data)) return;
    entry.path = name;
    names.push_back(name);
    entries.push_back(std::move(entry));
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
                                   std::vector<std::string>* leftOut) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(projectDir / "vesk.toml", ec)))
        return fail(error, "Project missing vesk.toml manifest.");
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> packed;
    addTopLevelFile(projectDir, "vesk.toml", entries, packed);
    addTopLevelFile(projectDir, "README.md", entries, packed);
    addTopLevelFile(projectDir, "LICENSE", entries, packed);
    size_t beforeSources = entries.size();
    fs::path src = projectDir / "src";
    if (fs::is_directory(src, ec) && PathSecurity::isPathWithin(src, projectDir)) {
        fs::path canonicalProject = fs::canonical(projectDir);
        IgnoreRules ignore;
        ignore.addFile(projectDir / ".gitignore", "");
        SourceWalk walk{projectDir, canonicalProject, ignore, entries, packed, leftOut};
        collectSources(walk, src, 0);
    }
    if (entries.size() == beforeSources) return fail(error, "Project contains no source files under src/.");
    if (!outputPath.parent_path().empty()) fs::create_directories(outputPath.parent_path());
    if (!writeEntries(outputPath, entries, error)) return false;
    if (checksum) *checksum = "sha256:" + Sha256::hashFile(outputPath.string());
    if (names) *names = std::move(packed);
    return true;
}

bool PackageArchive::writeEntries(const fs::path& outputPath, const std::vector<ArchiveEntry>& entries,
                                  std::string* error) {
    if (entries.size() > MAX_ENTRIES)
        return fail(error, "Too many files for one package archive: " + std::to_string(entries.size()) +
                               " (at most " + std::to_string(MAX_ENTRIES) + ")");
    struct Written {
        std::string name;
        uint32_t crc;
        uint32_t size;
        uint32_t offset;
    };
    std::vector<Written> written;
    std::string out;
    for (const ArchiveEntry& entry : entries) {
        std::string name = entry.path;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.size() > 0xFFFF) return fail(error, "Archive entry name is too long: " + name.substr(0, 80) + "...");
        if (out.size() + 30 + name.size() + entry.data.size() > MAX_OFFSET)
            return fail(error, "Package archive would exceed 4 GiB, the limit of the archive format.");
        uint32_t crc = crc32(entry.data.data(), entry.data.size());
        uint32_t size = static_cast<uint32_t>(entry.data.size());
        written.push_back({name, crc, size, static_cast<uint32_t>(out.size())});
        put32(out, LOCAL_SIGNATURE);
        put16(out, 10);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<uint32_t>(name.size()));
        put16(out, 0);
        out += name;
        out.append(reinterpret_cast<const char*>(entry.data.data()), entry.data.size());
    }
    size_t directoryStart = out.size();
    for (const Written& entry : written) {
        put32(out, CENTRAL_SIGNATURE);
        put16(out, 20);
        put16(out, 10);
        for (int i = 0; i < 3; ++i) put16(out, 0);  // flags, method, time
        put16(out, 0);                             // date
        put32(out, entry.crc);
        put32(out, entry.size);
        put32(out, entry.size);
        put16(out, static_cast<uint32_t>(entry.name.size()));
        for (int i = 0; i < 4; ++i) put16(out, 0);  // extra, comment, disk, internal attributes
        put32(out, 0);                             // external attributes
        put32(out, entry.offset);
        out += entry.name;
    }
    if (out.size() + 22 > MAX_OFFSET)
        return fail(error, "Package archive would exceed 4 GiB, the limit of the archive format.");
    put32(out, END_SIGNATURE);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(written.size()));
    put16(out, static_cast<uint32_t>(written.size()));
    put32(out, static_cast<uint32_t>(out.size() - 12 - directoryStart));
    put32(out, static_cast<uint32_t>(directoryStart));
    put16(out, 0);
    std::string writeError;
    if (!writeFileAtomically(outputPath.string(), out, &writeError))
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
                                    const ArchiveEntry* stamp) {
    std::vector<ArchiveEntry> entries;
    if (!readEntries(archivePath, entries, error)) return false;
    if (entries.empty() && !stamp) return true;

    // Every name is checked before anything is written.
    for (const ArchiveEntry& entry : entries) {
        if (!PathSecurity::isSafeRelativePath(entry.path))
            return fail(error, "Path traversal security violation in archive entry: " + entry.path);
        if (!PathSecurity::isPathWithin(targetDir / entry.path, targetDir))
            return fail(error, "Archive path escapes target directory: " + entry.path);
    }

    // The folder is filled beside its final place and put there only when
    // whole, so a failure or a kill leaves the old folder, or none, in place.
    std::error_code ec;
    fs::path parent = targetDir.parent_path().empty() ? fs::path(".") : targetDir.parent_path();
    fs::create_directories(parent);
    std::string pattern = (parent / ("." + targetDir.filename().string() + STAGING_INFIX + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return fail(error, "Failed to write extracted file: " + targetDir.string());
    fs::path staging(pattern);
    fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, ec);
    auto abandon = [&](bool result) {
        fs::remove_all(staging, ec);
        return result;
    };
    for (const ArchiveEntry& entry : entries)
        if (!writeEntry(staging / entry.path, entry, error)) return abandon(false);
    // Written last: its presence says the folder is complete.
    if (stamp && !writeEntry(staging / stamp->path, *stamp, error)) return abandon(false);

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
