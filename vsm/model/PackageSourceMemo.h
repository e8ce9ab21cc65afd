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
    // Null when the source has no record for that release. A package whose
    // listed releases keep failing is not asked on and on: at the
    // MAX_FAILED_RELEASES-th failure a VsmException (exit 5) names the
    // releases that could not be read.
    const PackageReleaseInfo* release(const std::string& name, const Version& version);

    static constexpr size_t MAX_FAILED_RELEASES = 16;

private:
    void giveUpAfterTooManyFailures(const std::string& name, const Version& version);

    const IPackageSource& source_;
    std::unordered_map<std::string, std::vector<Version>> versions_;
    std::unordered_map<std::string, std::unique_ptr<PackageReleaseInfo>> releases_;
    std::unordered_map<std::string, std::vector<std::string>> failed_;  // name -> versions without a record
};

}  // namespace vsm
