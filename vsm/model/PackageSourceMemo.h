#pragma once

#include "vsm/model/PackageSource.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

// Remembers a package source's answers for the length of one resolve, so each
// version list and each release record is asked for once. Records keep their
// address for the memo's lifetime.
class PackageSourceMemo {
public:
    explicit PackageSourceMemo(const IPackageSource& source) : source_(source) {}

    // The versions, highest first.
    const std::vector<Version>& versions(const std::string& name);
    // Null when the source has no record for that release.
    const PackageReleaseInfo* release(const std::string& name, const Version& version);

private:
    const IPackageSource& source_;
    std::unordered_map<std::string, std::vector<Version>> versions_;
    std::unordered_map<std::string, std::unique_ptr<PackageReleaseInfo>> releases_;
};

}  // namespace vsm
