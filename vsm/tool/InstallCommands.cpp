// vsm install and vsm update: resolve, lock, then unpack every package from
// the verified cache, downloading into the cache first where needed.
#include "vsm/model/Resolver.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/LockfileSource.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/ProjectFiles.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace vsm {

namespace {

bool offlineRequested(const Args& args) {
    if (args.hasFlag("offline")) return true;
    const char* offline = std::getenv("VSM_OFFLINE");
    return offline && (std::string(offline) == "1" || std::string(offline) == "true");
}

[[noreturn]] void fail(ErrorCode code, const std::string& message, const std::string& help = "") {
    throw VsmException(code, message, help, ExitCode::GeneralFailure);
}

void installPackage(const DependencyNode& node, bool offline, IRegistry* registry) {
    const std::string& name = node.name;
    std::string version = node.version.toString();
    if (!PathSecurity::isPlainComponent(name))
        fail(ErrorCode::InvalidPackageName, "Package name '" + name + "' cannot be used as a folder name.");
    fs::path folder = fs::path("packages") / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec))) return;
    // Downloaded code is installed only when it can be verified.
    if (node.checksum.empty())
        throw VsmException(ErrorCode::ChecksumMismatch,
                           "Package '" + name + " " + version + "' has no checksum, so it cannot be verified.",
                           "Ask the registry to publish a checksum for this release; unverified packages are never "
                           "installed.",
                           ExitCode::ChecksumFailure);

    PackageCache& cache = PackageCache::instance();
    bool cached = cache.isCached(name, node.version);
    if (offline && !cached)
        fail(ErrorCode::RegistryError, "Package '" + name + " " + version + "' is unavailable in offline mode.",
             "Run 'vsm install' with internet connection to cache dependencies.");
    if (cached) {
        Logger::instance().info("Unpacking", name + " v" + version + " (cached)");
    } else {
        Logger::instance().info("Downloading", name + " v" + version);
        fs::path temporary = cache.getRootDir() / "temp" / (name + ".vsm");
        std::string error;
        if (!registry->downloadPackage(name, node.version, temporary.string(), &error))
            fail(ErrorCode::RegistryError, "Failed to download package '" + name + "': " + error);
        bool stored = cache.storeArchive(name, node.version, temporary, node.checksum, &error);
        fs::remove(temporary, ec);
        if (!stored) fail(ErrorCode::RegistryError, "Failed to store package '" + name + "' in the cache: " + error);
    }
    if (!cache.unpackTo(name, node.version, folder, node.checksum))
        fail(ErrorCode::InvalidArchive, "Failed to unpack package '" + name + "': it is missing from the cache.");
}

}  // namespace

int CommandDispatcher::cmdInstall(const Args& args) {
    Manifest manifest = ProjectFiles::readManifest();
    std::optional<Lockfile> lockfile = ProjectFiles::readLockfile();
    bool offline = offlineRequested(args);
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

    if (args.hasFlag("dry-run")) {
        for (const auto& [name, node] : graph.nodes)
            if (!node.isRoot) Logger::instance().info("Dry-run", "Would install " + name + " v" + node.version.toString());
        return 0;
    }
    ProjectFiles::saveLockfile(Lockfile::fromGraph(graph));
    fs::create_directories("packages");
    for (const auto& [name, node] : graph.nodes)
        if (!node.isRoot) installPackage(node, offline, registry.get());
    Logger::instance().info("Finished", "installation of dependencies");
    return 0;
}

int CommandDispatcher::cmdUpdate(const Args& args) {
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would check registry and update dependencies to latest compatible versions.");
        return 0;
    }
    Args copy = args;
    copy.flags["update"] = true;
    return cmdInstall(copy);
}

}  // namespace vsm
