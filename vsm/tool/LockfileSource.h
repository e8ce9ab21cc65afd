#pragma once

#include "vsm/model/Lockfile.h"
#include "vsm/model/PackageSource.h"

namespace vsm {

// A package source that knows only what vesk.lock records, for installs that
// must not touch the network.
class LockfileSource : public IPackageSource {
public:
    explicit LockfileSource(const Lockfile& lockfile) : lockfile_(lockfile) {}

    std::vector<Version> getAvailableVersions(const std::string& name) const override;
    std::optional<PackageReleaseInfo> getPackageInfo(const std::string& name, const Version& version) const override;

private:
    const Lockfile& lockfile_;
};

}  // namespace vsm
