/*
 * Wraps another package source and rewrites the dependencies of releases that the lockfile holds.
 * getPackageInfo asks the wrapped source first; if the answer is for a locked release, it rebuilds
 * the dependency map from the locked names and notes what differed. Version lists and other
 * releases pass through unchanged. The wrapped source and the lockfile are referred to, not
 * copied, so both must outlive this object and the lockfile's package list must not change
 * meanwhile.
 */
#include "vsm/model/LockPinnedSource.h"

#include <algorithm>

namespace vsm {

LockPinnedSource::LockPinnedSource(const IPackageSource& source, const Lockfile& lockfile) : source_(source) {
    for (const LockedPackage& locked : lockfile.packages) locked_.emplace(locked.name, &locked);
}

const LockedPackage* LockPinnedSource::lockedRelease(const std::string& name, const Version& version) const {
    const LockedPackage* locked = lockedPackage(name);
    // The build part must match as well: with 1.0.0+a locked, 1.0.0+b is not treated as the locked
    // release.
    return locked && locked->version == version && locked->version.build == version.build ? locked : nullptr;
}

const LockedPackage* LockPinnedSource::lockedPackage(const std::string& name) const {
    auto found = locked_.find(name);
    return found == locked_.end() ? nullptr : found->second;
}

std::optional<PackageReleaseInfo> LockPinnedSource::getPackageInfo(const std::string& name,
                                                                   const Version& version) const {
    std::optional<PackageReleaseInfo> info = source_.getPackageInfo(name, version);
    const LockedPackage* locked = info ? lockedRelease(name, version) : nullptr;
    if (!locked) return info;

    std::unordered_map<std::string, DependencySpec> listed = std::move(info->dependencies);
    // A moved-from map has no specified contents, so it is emptied before it is refilled.
    info->dependencies.clear();
    std::vector<std::string> differences;
    for (const std::string& dependency : locked->dependencies) {
        if (info->dependencies.count(dependency)) continue;  // named twice in the lock
        const LockedPackage* pinned = lockedPackage(dependency);
        auto entry = listed.find(dependency);
        // The registry's own entry stays when the locked version meets it or no version is locked.
        // With 1.4.0 locked, a constraint that refuses 1.4.0 is replaced by "=1.4.0" below.
        if (entry != listed.end() && (!pinned || entry->second.constraint.matches(pinned->version))) {
            info->dependencies[dependency] = std::move(entry->second);
            listed.erase(entry);
            continue;
        }
        // In the else branch `pinned` cannot be null: a listed entry without a locked release was
        // kept above.
        if (entry == listed.end()) differences.push_back("no longer lists " + dependency);
        else
            differences.push_back("asks " + dependency + " " + entry->second.constraint.toString() +
                                  ", which the locked " + dependency + " " + pinned->version.toString() +
                                  " does not meet");
        DependencySpec spec;
        spec.name = dependency;
        // The locked release of it, exactly; with none locked, any release.
        if (pinned) spec.constraint = Constraint({Comparator{ComparatorOp::Exact, pinned->version}},
                                                 "=" + pinned->version.toString());
        info->dependencies[dependency] = std::move(spec);
        if (entry != listed.end()) listed.erase(entry);
    }
    std::vector<std::string> added;
    // Matched names were erased from `listed` on the way, so what remains is what the registry
    // added. It is sorted because hash map order is not stable.
    for (const auto& [dependency, spec] : listed) added.push_back(dependency);
    std::sort(added.begin(), added.end());
    for (const std::string& dependency : added) differences.push_back("adds " + dependency);
    if (!differences.empty()) {
        std::string text;
        for (size_t i = 0; i < differences.size(); ++i) text += (i ? "; " : "") + differences[i];
        differences_.push_back({name, version,
                                "The registry now gives " + name + " " + version.toString() +
                                    " other dependencies than vesk.lock records (it " + text +
                                    "); vsm installs what vesk.lock records. Run 'vsm update' to take the "
                                    "registry's."});
    }
    return info;
}

}  // namespace vsm
