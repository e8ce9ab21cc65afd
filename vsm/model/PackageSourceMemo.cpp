/*
 * Answers repeated questions from maps and asks the source only for what is not yet there. A
 * missing release is stored as a null record, so asking for it again does not add to its package's
 * count of failures, which ends in an exception at the limit.
 */
#include "vsm/model/PackageSourceMemo.h"

#include "vsm/model/VsmException.h"

#include <algorithm>

namespace vsm {

const std::vector<Version>& PackageSourceMemo::versions(const std::string& name) {
    auto found = versions_.find(name);
    if (found != versions_.end()) return found->second;
    std::vector<Version> list = source_.getAvailableVersions(name);
    // The swapped comparison sorts downwards; versions that compare equal keep the source's order.
    std::stable_sort(list.begin(), list.end(), [](const Version& a, const Version& b) { return b < a; });
    // Later insertions do not move the elements of an unordered_map, so callers may keep
    // references into the list.
    return versions_.emplace(name, std::move(list)).first->second;
}

void PackageSourceMemo::giveUpAfterTooManyFailures(const std::string& name, const Version& version) {
    std::vector<std::string>& failed = failed_[name];
    failed.push_back(version.toString());
    // The first 15 failures of a package return here; the 16th throws.
    if (failed.size() < MAX_FAILED_RELEASES) return;
    std::string shown;
    for (const std::string& text : failed) shown += (shown.empty() ? "" : ", ") + text;
    throw VsmException(ErrorCode::RegistryError,
                       "The package source gives no release record for " + std::to_string(failed.size()) +
                           " listed versions of '" + name + "' (" + shown + "); vsm stopped asking.",
                       "The source's version list and its releases disagree. Pin a version of '" + name +
                           "' that it can give in vesk.toml, or ask its operator.",
                       ExitCode::RegistryUnavailable);
}

const PackageReleaseInfo* PackageSourceMemo::release(const std::string& name, const Version& version) {
    std::string key = name;
    // The separator keeps pairs apart: without it, "a1" with 2.0.0 and "a" with 12.0.0 would share
    // one key.
    key += '\0';
    key += version.toString();
    auto found = releases_.find(key);
    if (found != releases_.end()) return found->second.get();
    std::unique_ptr<PackageReleaseInfo> record;
    if (auto info = source_.getPackageInfo(name, version))
        record = std::make_unique<PackageReleaseInfo>(std::move(*info));
    else giveUpAfterTooManyFailures(name, version);
    return releases_.emplace(std::move(key), std::move(record)).first->second.get();
}

}  // namespace vsm
