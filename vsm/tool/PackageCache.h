#pragma once

#include "vsm/model/Version.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vsm {

// One download in root/temp. The file stays locked (flock) while the object
// lives, so that a sweep by another run leaves it alone, and is removed when
// the object goes.
class DownloadFile {
public:
    DownloadFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_;
};

// The per-user store of verified .vsm archives:
// root/cache/packages/<name>/<version>/<name>-<version>.vsm.
class PackageCache {
public:
    static PackageCache& instance();

    // VESK_HOME, else HOME/.vesk, else ./.vesk; chosen afresh on every call.
    std::filesystem::path getRootDir() const;
    std::filesystem::path getPackagesDir() const;
    std::filesystem::path getGitDir() const;
    std::filesystem::path getPackageDir(const std::string& name, const Version& version) const;
    std::filesystem::path getPackageArchivePath(const std::string& name, const Version& version) const;

    bool isCached(const std::string& name, const Version& version) const;
    // Verifies the file against the checksum (with or without its "sha256:"
    // prefix) and copies it in through a temporary file. An empty checksum is
    // refused: nothing unverified enters the cache. Throws VsmException on a
    // mismatch (exit 7); false with `error` when the copy fails.
    bool storeArchive(const std::string& name, const Version& version, const std::filesystem::path& source,
                      const std::string& expectedChecksum, std::string* error = nullptr);
    // Verifies the cached archive against the checksum again when one is
    // given, then unpacks it in place of whatever `target` held, with the
    // record of what was installed written last. False when the release is
    // not cached.
    bool unpackTo(const std::string& name, const Version& version, const std::filesystem::path& target,
                  const std::string& expectedChecksum = "");
    // Where one download is written before it is verified: a new file of its
    // own, so that concurrent installs never share one. The download files
    // that earlier runs left behind (no run holds their lock) go first.
    std::unique_ptr<DownloadFile> newDownload(const std::string& name) const;
    // Removes the files in root/temp that no running vsm holds.
    void removeAbandonedDownloads() const;
    std::vector<std::pair<std::string, Version>> listCached() const;
    // Removes the cached packages and the abandoned download files; the paths
    // that could not be removed, as removeTree gives them.
    std::vector<std::string> clean();

    // "sha256:" and the digest of the file; "sha256:" alone when it cannot be read.
    static std::string checksumOf(const std::filesystem::path& file);
    // "sha256:" and the digest in lower case, from a checksum written with or
    // without its prefix, in any case ("SHA256:AB12" gives "sha256:ab12").
    static std::string canonicalChecksum(const std::string& text);
    // Whether two checksums name the same digest, whatever their case and prefix.
    static bool checksumMatches(const std::string& actual, const std::string& expected);

private:
    PackageCache() = default;
};

}  // namespace vsm
