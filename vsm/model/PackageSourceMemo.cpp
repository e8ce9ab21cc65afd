#include "vsm/model/PackageSourceMemo.h"

#include <algorithm>

namespace vsm {

const std::vector<Version>& PackageSourceMemo::versions(const std::string& name) {
    auto found = versions_.find(name);
    if (found != versions_.end()) return found->second;
    std::vector<Version> list = source_.getAvailableVersions(name);
    std::stable_sort(list.begin(), list.end(), [](const Version& a, const Version& b) { return b < a; });
    return versions_.emplace(name, std::move(list)).first->second;
}

const PackageReleaseInfo* PackageSourceMemo::release(const std::string& name, const Version& version) {
    std::string key = name;
    key += '\0';
    key += version.toString();
    auto found = releases_.find(key);
    if (found != releases_.end()) return found->second.get();
    std::unique_ptr<PackageReleaseInfo> record;
    if (auto info = source_.getPackageInfo(name, version))
        record = std::make_unique<PackageReleaseInfo>(std::move(*info));
    return releases_.emplace(std::move(key), std::move(record)).first->second.get();
}

}  // namespace vsm
