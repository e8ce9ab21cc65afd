#pragma once

#include "vsm/model/DependencySpec.h"
#include "vsm/model/Version.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

// One published release as a package source reports it.
struct PackageReleaseInfo {
    std::string name;
    Version version;
    std::string source;
    std::string checksum;
    std::unordered_map<std::string, DependencySpec> dependencies;
};

// What the resolver asks of a registry.
class IPackageSource {
public:
    virtual ~IPackageSource() = default;
    virtual std::vector<Version> getAvailableVersions(const std::string& name) const = 0;
    virtual std::optional<PackageReleaseInfo> getPackageInfo(const std::string& name,
                                                             const Version& version) const = 0;
};

}  // namespace vsm
