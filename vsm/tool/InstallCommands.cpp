// vsm install and vsm update: resolve, fetch and verify every package into the
// cache, put each package folder at its locked release, and only then write
// the lockfile (and the manifest, for add and remove).
#include "vsm/model/AtomicFile.h"
#include "vsm/model/Resolver.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/InstalledPackage.h"
#include "vsm/tool/LockfileSource.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/ProjectFiles.h"
#include "vsm/tool/TreeRemoval.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace fs = std::filesystem;

namespace vsm {

namespace {

const fs::path PACKAGES = "packages";

[[noreturn]] void fail(ErrorCode code, const std::string& message, const std::string& help = "") {
    throw VsmException(code, message, help, ExitCode::GeneralFailure);
}

std::vector<const DependencyNode*> packagesOf(const DependencyGraph& graph) {
    std::vector<const DependencyNode*> nodes;
    for (const auto& [name, node] : graph.nodes)
        if (!node.isRoot) nodes.push_back(&node);
    std::sort(nodes.begin(), nodes.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    return nodes;
}

// Every name becomes a folder name, so every one is checked before anything is written.
void requireValidNames(const DependencyGraph& graph) {
    for (const auto& [name, node] : graph.nodes) {
        if (node.isRoot) continue;
        std::string reason;
        if (Manifest::isValidDependencyName(name, &reason)) continue;
        std::string neededBy;
        for (const auto& [other, otherNode] : graph.nodes)
            if (std::find(otherNode.dependencies.begin(), otherNode.dependencies.end(), name) !=
                otherNode.dependencies.end())
                neededBy = other;
        fail(ErrorCode::InvalidPackageName, "Package name '" + name + "'" +
                                                (neededBy.empty() ? "" : " (a dependency of " + neededBy + ")") +
                                                " is not a valid package name: " + reason + ".");
    }
}

// Staging folders of an unpack that was killed are never used again.
void removeAbandonedStaging() {
    std::error_code ec;
    for (fs::directory_iterator it(PACKAGES, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.size() > 1 && file[0] == '.' && file.find(PackageArchive::STAGING_INFIX) != std::string::npos)
            removeTree(it->path());
    }
}

// Whether vesk.lock records the node's release with the checksum the node carries.
bool pinnedByLock(const DependencyNode& node, const std::optional<Lockfile>& lockfile) {
    if (!lockfile) return false;
    for (const LockedPackage& locked : lockfile->packages)
        if (locked.name == node.name && locked.version == node.version && locked.checksum == node.checksum)
            return true;
    return false;
}

// Makes sure the cache holds the node's release, verified; says which way it came.
void fetchIntoCache(const DependencyNode& node, bool pinned, bool offline, IRegistry* registry) {
    const std::string& name = node.name;
    std::string version = node.version.toString();
    // Downloaded code is installed only when it can be verified.
    if (node.checksum.empty())
        throw VsmException(ErrorCode::ChecksumMismatch,
                           "Package '" + name + " " + version + "' has no checksum, so it cannot be verified.",
                           "Ask the registry to publish a checksum for this release; unverified packages are never "
                           "installed.",
                           ExitCode::ChecksumFailure);
    PackageCache& cache = PackageCache::instance();
    if (cache.isCached(name, node.version)) {
        // A checksum that only the registry gives must match what was cached before:
        // the registry may not change the bytes of a release it published.
        fs::path archive = cache.getPackageArchivePath(name, node.version);
        std::string cached = pinned ? node.checksum : PackageCache::checksumOf(archive);
        if (!PackageCache::checksumMatches(cached, node.checksum))
            throw VsmException(ErrorCode::ChecksumMismatch,
                               "The registry gives package '" + name + " " + version + "' the checksum " +
                                   node.checksum + ", but the archive of that release in the package cache has " +
                                   cached + ".\nArchive:  " + archive.string(),
                               "The registry now serves other bytes under a version it published before, or the "
                               "cached archive was changed; vsm installs neither. Ask the registry's maintainers why "
                               "release " + name + " " + version + " changed.",
                               ExitCode::ChecksumFailure);
        Logger::instance().info("Unpacking", name + " v" + version + " (cached)");
        return;
    }
    if (offline)
        fail(ErrorCode::RegistryError, "Package '" + name + " " + version + "' is unavailable in offline mode.",
             "Run 'vsm install' with internet connection to cache dependencies.");
    Logger::instance().info("Downloading", name + " v" + version);
    std::unique_ptr<DownloadFile> download = cache.newDownload(name);
    std::string error;
    if (!registry->downloadPackage(name, node.version, download->path().string(), &error))
        fail(ErrorCode::RegistryError, "Failed to download package '" + name + "': " + error);
    bool stored = cache.storeArchive(name, node.version, download->path(), node.checksum, &error);
    if (!stored) fail(ErrorCode::RegistryError, "Failed to store package '" + name + "' in the cache: " + error);
}

enum class FolderState { Current, Replace, Unlisted };

// Whether the node's package folder holds its release as it was unpacked. A
// folder changed since is unpacked again whole, and so is one an earlier vsm
// recorded without its files, when its archive can be had.
FolderState folderState(const DependencyNode& node) {
    fs::path folder = PACKAGES / node.name;
    InstalledPackage::Finding found = InstalledPackage::check(folder, node.name, node.version, node.checksum);
    switch (found.state) {
        case InstalledPackage::State::Current:
            return FolderState::Current;
        case InstalledPackage::State::Changed:
            Logger::instance().warning(folder.generic_string() + " no longer holds what " + node.name + " v" +
                                       node.version.toString() + " unpacked (" + found.difference +
                                       "); it is unpacked again.");
            return FolderState::Replace;
        case InstalledPackage::State::Unlisted:
            return FolderState::Unlisted;
        case InstalledPackage::State::Other:
            return FolderState::Replace;
    }
    return FolderState::Replace;
}

// The packages folder for one run: made when missing, and taken away again
// when the run fails before anything was put in it, so a failed first
// install leaves the project as it found it.
class PackagesFolder {
public:
    PackagesFolder() {
        std::error_code ec;
        made_ = !fs::exists(fs::symlink_status(PACKAGES, ec));
        fs::create_directories(PACKAGES);
    }
    ~PackagesFolder() {
        std::error_code ec;
        if (made_) fs::remove(PACKAGES, ec);  // only an empty folder goes
    }
    PackagesFolder(const PackagesFolder&) = delete;
    PackagesFolder& operator=(const PackagesFolder&) = delete;
    void keep() { made_ = false; }

private:
    bool made_ = false;
};

// Package folders that vsm put there and nothing needs any more.
void pruneUnneeded(const DependencyGraph& graph, const std::optional<Lockfile>& previous,
                   const std::vector<std::string>& removed) {
    std::unordered_set<std::string> formerlyLocked(removed.begin(), removed.end());
    if (previous)
        for (const LockedPackage& package : previous->packages) formerlyLocked.insert(package.name);
    std::error_code ec;
    std::vector<fs::path> unneeded;
    for (fs::directory_iterator it(PACKAGES, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || graph.nodes.count(name)) continue;
        if (formerlyLocked.count(name) || InstalledPackage::isInstalledByVsm(it->path())) unneeded.push_back(it->path());
    }
    for (const fs::path& folder : unneeded) {
        std::vector<std::string> failures = removeTree(folder);
        if (!failures.empty())
            fail(ErrorCode::RegistryError, "Could not remove the unneeded package folder " + folder.string() + ":\n" +
                                               describeRemovalFailures(failures));
    }
}

}  // namespace

int CommandDispatcher::installProject(const Args& args, const Manifest& manifest, const std::string* manifestText,
                                      const std::vector<std::string>& removed) {
    for (const auto& [name, spec] : manifest.dependencies) {
        std::string reason;
        if (!Manifest::isValidDependencyName(name, &reason))
            fail(ErrorCode::InvalidPackageName,
                 "Package name '" + name + "' in vesk.toml is not a valid package name: " + reason + ".");
    }
    std::optional<Lockfile> lockfile = ProjectFiles::readLockfile();
    bool offline = offlineMode();
    bool update = args.hasFlag("update");

    // Offline, the lockfile is the only source: no request leaves the machine.
    std::shared_ptr<IRegistry> registry;
    std::unique_ptr<IPackageSource> localSource;
    Lockfile emptyLock;
    if (offline) localSource = std::make_unique<LockfileSource>(lockfile ? *lockfile : emptyLock);
    else registry = getDefaultRegistry();
    const IPackageSource& source = offline ? *localSource : static_cast<const IPackageSource&>(*registry);

    DependencyGraph graph =
        DependencyResolver(source).resolve(manifest, lockfile ? &*lockfile : nullptr, !update);
    requireValidNames(graph);
    for (const std::string& warning : graph.warnings) Logger::instance().warning(warning);

    if (args.hasFlag("dry-run")) {
        for (const DependencyNode* node : packagesOf(graph))
            Logger::instance().info("Dry-run", "Would install " + node->name + " v" + node->version.toString());
        return 0;
    }

    ProjectFiles::requireReplaceable("vesk.lock");
    if (manifestText) ProjectFiles::requireReplaceable("vesk.toml");
    std::error_code statusError;
    fs::file_type packagesType = fs::status(PACKAGES, statusError).type();
    if (packagesType != fs::file_type::not_found && packagesType != fs::file_type::directory)
        throw VsmException(ErrorCode::FileSystemError,
                           "'packages' in the project is not a folder; vsm installs packages into the folder "
                           "'packages'.",
                           "Move or rename the file 'packages', then run the command again.",
                           ExitCode::GeneralFailure);
    PackagesFolder packagesFolder;
    removeAbandonedStaging();
    // Everything is fetched and verified before any package folder changes.
    std::vector<const DependencyNode*> pending;
    for (const DependencyNode* node : packagesOf(graph)) {
        FolderState state = folderState(*node);
        if (state == FolderState::Current) continue;
        try {
            fetchIntoCache(*node, pinnedByLock(*node, lockfile), offline, registry.get());
        } catch (const VsmException& failure) {
            // An earlier vsm took such a folder as it is; it stays so when its archive cannot be had.
            if (state != FolderState::Unlisted) throw;
            Logger::instance().warning((PACKAGES / node->name).generic_string() +
                                       " was unpacked by an earlier vsm, which listed no files to check it by; it is "
                                       "kept as it is, since its archive cannot be had: " + failure.message);
            continue;
        }
        pending.push_back(node);
    }
    PackageCache& cache = PackageCache::instance();
    for (const DependencyNode* node : pending)
        if (!cache.unpackTo(node->name, node->version, PACKAGES / node->name, node->checksum))
            fail(ErrorCode::InvalidArchive,
                 "Failed to unpack package '" + node->name + "': it is missing from the cache.");
    pruneUnneeded(graph, lockfile, removed);

    std::string previousLock;
    std::error_code ec;
    bool hadLock = readWholeFile("vesk.lock", previousLock);
    ProjectFiles::saveLockfile(Lockfile::fromGraph(graph));
    if (manifestText) {
        try {
            ProjectFiles::saveManifestText(*manifestText);
        } catch (...) {
            // The lockfile goes back with the manifest, so the two still agree.
            if (hadLock) writeFileAtomically("vesk.lock", previousLock);
            else fs::remove("vesk.lock", ec);
            throw;
        }
    }
    packagesFolder.keep();
    Logger::instance().info("Finished", "installation of dependencies");
    return 0;
}

int CommandDispatcher::cmdInstall(const Args& args) {
    return installProject(args, ProjectFiles::readManifest(), nullptr, {});
}

int CommandDispatcher::cmdUpdate(const Args& args) {
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would check registry and update dependencies to latest compatible versions.");
        return 0;
    }
    requireOnline("asking the registry for newer releases");
    Args copy = args;
    copy.flags["update"] = true;
    return cmdInstall(copy);
}

}  // namespace vsm
