/*
 * Answers questions about releases from a lockfile held by reference, so that lockfile must
 * outlive this object. Both methods walk its package list from the start and match names exactly.
 * A name without any record throws when versions are asked for, while a release that is not
 * recorded gives an empty optional.
 */
#include "vsm/tool/LockfileSource.h"

#include "vsm/model/VsmException.h"

namespace vsm {

std::vector<Version> LockfileSource::getAvailableVersions(const std::string& name) const {
    std::vector<Version> versions;
    for (const LockedPackage& package : lockfile_.packages)
        if (package.name == name) versions.push_back(package.version);
    // Only the registry could say which releases there are.
    if (versions.empty())
        throw VsmException(ErrorCode::RegistryError,
                           "No release of '" + name + "' is recorded in vesk.lock, so none in the package cache can "
                           "be chosen, and offline mode (--offline or VSM_OFFLINE) forbids asking the registry.",
                           "Run 'vsm install' once with network access; later offline installs take the releases "
                           "vesk.lock records from the package cache.",
                           ExitCode::RegistryUnavailable);
    // The order is that of the lockfile, not sorted by version, and a version recorded twice
    // appears twice.
    return versions;
}

std::optional<PackageReleaseInfo> LockfileSource::getPackageInfo(const std::string& name,
                                                                 const Version& version) const {
    for (const LockedPackage& package : lockfile_.packages) {
        if (package.name != name || !(package.version == version)) continue;
        PackageReleaseInfo info{name, version, package.source, package.checksum, {}};
        // The lock records names only; the versions recorded for them are the ones taken.
        for (const std::string& dependency : package.dependencies) {
            // The spec gets a name and no version requirement, its other fields keeping their
            // defaults.
            DependencySpec spec;
            spec.name = dependency;
            info.dependencies[dependency] = std::move(spec);
        }
        return info;
    }
    return std::nullopt;
}

}  // namespace vsm
