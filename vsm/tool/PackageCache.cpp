/*
 * Keeps downloaded package archives on disk, one for each name and version, and unpacks them into
 * a target folder. A release passes through three steps: newDownload gives a locked temporary
 * file, storeArchive checks the finished download and copies it in, and unpackTo checks the cached
 * copy again and extracts it. The object holds no data of its own; paths are worked out from the
 * environment at each call, so what separate runs share is the folder tree. File locks tell a
 * download in progress from one left behind.
 */
#include "vsm/tool/PackageCache.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/InstalledPackage.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/Sha256.h"
#include "vsm/tool/TreeRemoval.h"

#include <cctype>
#include <string_view>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// Both texts become folder names below the packages folder, so a separator or ".." in either would
// lead the path elsewhere. Storing and unpacking call this before they build a path; isCached
// makes the same test but answers false instead of throwing.
void requirePlainComponents(const std::string& name, const Version& version) {
    if (!PathSecurity::isPlainComponent(name))
        throw VsmException(ErrorCode::InvalidPackageName,
                           "Package name '" + name + "' cannot be used as a folder name in the package cache.", "",
                           ExitCode::GeneralFailure);
    std::string text = version.toString();
    if (!PathSecurity::isPlainComponent(text))
        throw VsmException(ErrorCode::InvalidVersion,
                           "Version '" + text + "' of package '" + name +
                               "' cannot be used as a folder name in the package cache.",
                           "", ExitCode::GeneralFailure);
}

[[noreturn]] void checksumMismatch(const std::string& name, const Version& version, const std::string& expected,
                                   const std::string& actual) {
    throw VsmException(ErrorCode::ChecksumMismatch,
                       "Checksum verification failed for package '" + name + " " + version.toString() +
                           "'.\nExpected: " + expected + "\nActual:   " + actual,
                       "The downloaded package may be corrupted or compromised.", ExitCode::ChecksumFailure);
}

}  // namespace

// The object is made on the first call and never deleted, so it stays usable while other static
// objects are destroyed at exit.
PackageCache& PackageCache::instance() {
    static PackageCache* cache = new PackageCache();
    return *cache;
}

fs::path PackageCache::getRootDir() const {
    const char* veskHome = std::getenv("VESK_HOME");
    // A VESK_HOME that is set but empty counts as unset.
    if (veskHome && *veskHome) return fs::path(veskHome);
    if (const char* home = std::getenv("HOME")) return fs::path(home) / ".vesk";
    return fs::current_path() / ".vesk";
}

fs::path PackageCache::getPackagesDir() const { return getRootDir() / "cache" / "packages"; }

fs::path PackageCache::getGitDir() const { return getRootDir() / "git"; }

fs::path PackageCache::getPackageDir(const std::string& name, const Version& version) const {
    return getPackagesDir() / name / version.toString();
}

fs::path PackageCache::getPackageArchivePath(const std::string& name, const Version& version) const {
    return getPackageDir(name, version) / (name + "-" + version.toString() + ".vsm");
}

// Tests only that the archive is there, not that its bytes are right; unpackTo does that. A lookup
// error counts as not cached.
bool PackageCache::isCached(const std::string& name, const Version& version) const {
    if (!PathSecurity::isPlainComponent(name) || !PathSecurity::isPlainComponent(version.toString())) return false;
    std::error_code ec;
    return fs::exists(getPackageArchivePath(name, version), ec);
}

std::string PackageCache::checksumOf(const fs::path& file) { return "sha256:" + Sha256::hashFile(file.string()); }

std::string PackageCache::canonicalChecksum(const std::string& text) {
    // Empty stays empty instead of becoming a bare "sha256:", so a missing checksum never equals
    // what checksumOf gives for a file it cannot read.
    if (text.empty()) return text;
    static constexpr std::string_view PREFIX = "sha256:";
    // The length test comes first so that the loop cannot read past a shorter text. "AB12" is
    // shorter than the prefix, so it is taken whole as the digest and gives "sha256:ab12".
    bool prefixed = text.size() >= PREFIX.size();
    for (size_t i = 0; prefixed && i < PREFIX.size(); ++i)
        prefixed = std::tolower(static_cast<unsigned char>(text[i])) == PREFIX[i];
    std::string digest = text.substr(prefixed ? PREFIX.size() : 0);
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(PREFIX) + digest;
}

bool PackageCache::checksumMatches(const std::string& actual, const std::string& expected) {
    return canonicalChecksum(actual) == canonicalChecksum(expected);
}

bool PackageCache::storeArchive(const std::string& name, const Version& version, const fs::path& source,
                                const std::string& expectedChecksum, std::string* error) {
    requirePlainComponents(name, version);
    if (expectedChecksum.empty())
        throw VsmException(ErrorCode::ChecksumMismatch,
                           "Package '" + name + " " + version.toString() +
                               "' has no checksum, so the download cannot be verified.",
                           "Ask the registry to publish a checksum for this release; unverified packages are "
                           "never installed.",
                           ExitCode::ChecksumFailure);
    // This check runs before any folder is made, so a bad download leaves no empty release folder
    // in the cache.
    std::string actual = checksumOf(source);
    if (!checksumMatches(actual, expectedChecksum)) checksumMismatch(name, version, expectedChecksum, actual);

    fs::create_directories(getPackageDir(name, version));
    std::string bytes;
    // A failed read is reported through `error` and false, while a checksum mismatch throws;
    // callers have to handle both.
    if (!readWholeFile(source.string(), bytes, PackageArchive::MAX_ARCHIVE_BYTES)) {
        if (error) *error = "cannot read " + source.string();
        return false;
    }
    // The bytes just read must still be the ones that were verified.
    if (!checksumMatches("sha256:" + Sha256::hash(bytes), expectedChecksum))
        checksumMismatch(name, version, expectedChecksum, "sha256:" + Sha256::hash(bytes));
    // What is written is the buffer hashed just above, not a second reading of the source.
    // isCached looks only for the file's presence, so the archive must appear under its final name
    // whole or not at all.
    return writeFileAtomically(getPackageArchivePath(name, version).string(), bytes, error);
}

bool PackageCache::unpackTo(const std::string& name, const Version& version, const fs::path& target,
                            const std::string& expectedChecksum) {
    requirePlainComponents(name, version);
    fs::path archive = getPackageArchivePath(name, version);
    std::error_code ec;
    if (!fs::exists(archive, ec)) return false;
    // Without an expected checksum the archive is unpacked as it lies in the cache, and the record
    // is written with an empty checksum.
    if (!expectedChecksum.empty()) {
        std::string actual = checksumOf(archive);
        if (!checksumMatches(actual, expectedChecksum))
            throw VsmException(ErrorCode::ChecksumMismatch,
                               "The cached archive of package '" + name + " " + version.toString() +
                                   "' does not match its checksum.\nExpected: " + expectedChecksum +
                                   "\nActual:   " + actual + "\nArchive:  " + archive.string(),
                               "The package cache is damaged: run 'vsm cache clean', then install again.",
                               ExitCode::ChecksumFailure);
    }
    std::string error;
    // The record is written last: its presence says the folder is complete.
    auto record = [&](const fs::path& staging, std::string* recordError) {
        // Runs on the staging folder before it is renamed into place, so the target does not
        // appear without its record.
        return InstalledPackage::writeRecord(staging, name, version, expectedChecksum, recordError);
    };
    if (!PackageArchive::extractArchive(archive, target, &error, record))
        throw VsmException(ErrorCode::InvalidArchive, "Failed to unpack package '" + name + "': " + error, "",
                           ExitCode::GeneralFailure);
    return true;
}

DownloadFile::~DownloadFile() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove(path_, ec);
    ::close(fd_);  // drops the lock, after the file is gone
}

std::unique_ptr<DownloadFile> PackageCache::newDownload(const std::string& name) const {
    fs::path folder = getRootDir() / "temp";
    fs::create_directories(folder);
    removeAbandonedDownloads();
    for (;;) {
        // The pattern is built anew on each turn because mkostemps overwrites its X's with the
        // name it chose.
        std::string pattern = (folder / (name + "-XXXXXX.vsm")).string();
        // The 4 is the length of ".vsm", which must stay behind the random part. O_CLOEXEC matters
        // for the lock too: a flock belongs to the open file, so a started program that inherited
        // the descriptor could hold it after vsm has closed its own.
        int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd < 0)
            throw VsmException(ErrorCode::RegistryError,
                               "Cannot create a download file in " + folder.string() + ": " + std::strerror(errno),
                               "", ExitCode::GeneralFailure);
        // A sweep may remove the file between its creation and its lock; such a
        // file is given up for a new one.
        if (::flock(fd, LOCK_EX) == 0 && isFileAt(fd, pattern)) return std::make_unique<DownloadFile>(pattern, fd);
        ::close(fd);
    }
}

void PackageCache::removeAbandonedDownloads() const {
    std::error_code ec;
    // A missing temp folder sets `ec`, and the loop then ends before its first turn.
    for (fs::directory_iterator it(getRootDir() / "temp", ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, which ends the loop: an entry that cannot be inspected is skipped
        // and the sweep goes on.
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file needs the second test to be
        // passed over.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        std::string path = it->path().string();
        // The entry may have changed since it was listed: O_NOFOLLOW refuses a link put in its
        // place, and O_NONBLOCK keeps the open from hanging on a pipe.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A file whose lock is free belongs to no running vsm.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isFileAt(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
}

std::vector<std::pair<std::string, Version>> PackageCache::listCached() const {
    std::vector<std::pair<std::string, Version>> cached;
    fs::path packages = getPackagesDir();
    if (!fs::exists(packages)) return cached;
    for (const fs::directory_entry& package : fs::directory_iterator(packages)) {
        if (!package.is_directory()) continue;
        std::string name = package.path().filename().string();
        for (const fs::directory_entry& release : fs::directory_iterator(package.path())) {
            if (!release.is_directory()) continue;
            // Folders whose names do not parse as a version are skipped. The order of the result
            // is that of the directory listing, which is unspecified.
            if (auto version = Version::parse(release.path().filename().string()))
                cached.emplace_back(name, std::move(*version));
        }
    }
    return cached;
}

// Only the packages tree and unlocked downloads go; the git folder under the same root is not
// touched.
std::vector<std::string> PackageCache::clean() {
    removeAbandonedDownloads();
    return removeTree(getPackagesDir());
}

}  // namespace vsm
