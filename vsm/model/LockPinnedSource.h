#pragma once

#include "vsm/model/Lockfile.h"
#include "vsm/model/PackageSource.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

// A package source whose releases recorded in vesk.lock keep the dependencies
// the lock records: what the lock says is installed, and a registry that now
// lists another dependency set for a locked release changes nothing but earns
// a warning naming the release (moving to the registry's list is update's job).
class LockPinnedSource : public IPackageSource {
public:
    LockPinnedSource(const IPackageSource& source, const Lockfile& lockfile);

    std::vector<Version> getAvailableVersions(const std::string& name) const override {
        return source_.getAvailableVersions(name);
    }
    std::optional<PackageReleaseInfo> getPackageInfo(const std::string& name, const Version& version) const override;

    struct Difference {
        std::string name;
        Version version;
        std::string warning;  // one line naming the release and what differs
    };
    // The locked releases whose record differs from the lock, in the order they were met.
    const std::vector<Difference>& differences() const { return differences_; }

private:
    const LockedPackage* lockedRelease(const std::string& name, const Version& version) const;
    const LockedPackage* lockedPackage(const std::string& name) const;

    const IPackageSource& source_;
    std::unordered_map<std::string, const LockedPackage*> locked_;  // the first entry of each name
    mutable std::vector<Difference> differences_;
};

}  // namespace vsm
