#include "vsm/model/Resolver.h"

#include "vsm/model/LockPinnedSource.h"
#include "vsm/model/PackageSourceMemo.h"
#include "vsm/model/VsmException.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace vsm {

namespace {

const char* const HELP = "check your dependency constraints in vesk.toml";

[[noreturn]] void raise(const std::string& message) {
    throw VsmException(ErrorCode::DependencyConflict, message, HELP, ExitCode::ResolutionFailure);
}

// Install keeps every locked version: one the source no longer has ends the
// resolve instead of being swapped for another without a word.
[[noreturn]] void lockedReleaseGone(const std::string& name, const Version& version) {
    throw VsmException(ErrorCode::DependencyNotFound,
                       "vesk.lock pins " + name + " " + version.toString() +
                           ", which the registry no longer has; 'vsm install' never changes a locked version.",
                       "Run 'vsm update' to move off " + name + " " + version.toString() +
                           " to a release the registry has.",
                       ExitCode::ResolutionFailure);
}

// Choice points are numbered by their depth on the choice stack; NO_CHOICE
// stands for the project itself and for versions taken from the lockfile,
// which the search never undoes.
constexpr int NO_CHOICE = -1;

struct WorkItem {
    const std::string* name;
    const DependencySpec* spec;
    std::string requiredBy;  // whose dependency list holds this entry
    int origin;              // the choice that put it on the work list
};

// The choices a failure depends on, newest last.
using ConflictSet = std::set<int>;

std::string joinVersions(const std::vector<Version>& versions) {
    std::string text;
    for (size_t i = 0; i < versions.size() && i < 5; ++i) {
        if (i) text += ", ";
        text += versions[i].toString();
    }
    if (versions.size() > 5) text += ", ...";
    return text;
}

// Path and git sources cannot be fetched yet; a registry package of the same
// name must never stand in for them.
void refuseUnsupportedKind(const std::string& name, const DependencySpec& spec) {
    if (spec.kind == DependencyKind::Path)
        raise("dependency '" + name + "' comes from the local path '" + spec.path +
              "', and path dependencies are not supported yet.");
    if (spec.kind == DependencyKind::Git)
        raise("dependency '" + name + "' comes from the git repository '" + spec.git +
              "', and git dependencies are not supported yet.");
}

// The search keeps its state on explicit stacks: the work list is one queue
// whose tail past `cursor` is what remains to satisfy, and each choice point
// remembers where the queue stood so that undoing it is a truncation.
//
// A failure is traced to the choices it depends on: the choice that selected
// the clashing version and the choice whose release asked for the entry. The
// search goes back to the newest of them, skipping choices that played no
// part (conflict-directed backjumping); a choice point whose candidates are
// all spent passes on what its failures depended on, plus the choice that
// asked for the package, since that request limited the candidates.
class Search {
public:
    using Selection = std::unordered_map<std::string, DependencyResolver::SelectedPackage>;

    Search(PackageSourceMemo& memo, const std::string& rootName, size_t stepBudget,
           std::unordered_map<std::string, Version> locked)
        : memo_(memo), stepBudget_(stepBudget), locked_(std::move(locked)) {
        stack_.push_back(rootName);
        onStack_.insert(rootName);
    }

    void add(const std::string& name, const DependencySpec& spec, const std::string& requiredBy, int origin) {
        queue_.push_back({&name, &spec, requiredBy, origin});
    }
    Selection& selected() { return selected_; }

    bool run(std::string& error) {
        for (;;) {
            if (cursor_ == queue_.size()) return true;
            if (++steps_ > stepBudget_) {
                throw VsmException(
                    ErrorCode::ResolutionGaveUp,
                    "resolution gave up after " + std::to_string(stepBudget_) + " steps while resolving '" +
                        *queue_[cursor_].name +
                        "', before it found a solution or proved that there is none." +
                        (lastError_.empty() ? "" : "\nLast conflict met: " + lastError_),
                    "The constraints leave very many combinations to try; narrowing the version constraints in "
                    "vesk.toml shortens the search.",
                    ExitCode::ResolutionFailure);
            }
            ConflictSet culprits;
            if (step(error, culprits)) continue;
            lastError_ = error;
            if (!backjump(culprits, error)) return false;
        }
    }

private:
    struct ChoicePoint {
        std::string name;
        size_t cursor;
        size_t queueSize;
        std::vector<const Version*> candidates;
        size_t next = 0;
        bool anyRelease = false;
        bool listPending = false;  // only the locked version is a candidate so far
        std::string requiredBy;
        Constraint constraint;
        int origin;               // the choice whose entry made this one
        std::string error;
        ConflictSet conflicts;    // what the failed candidates depended on
    };

    // Handles the entry at the cursor; false with `error` and the choices the
    // failure depends on when the branch fails.
    bool step(std::string& error, ConflictSet& culprits) {
        const WorkItem& item = queue_[cursor_];
        const std::string& name = *item.name;
        const DependencySpec& spec = *item.spec;
        refuseUnsupportedKind(name, spec);
        if (item.origin != NO_CHOICE) culprits.insert(item.origin);

        if (auto found = selected_.find(name); found != selected_.end()) {
            const DependencyResolver::SelectedPackage& chosen = found->second;
            if (spec.constraint.matches(chosen.version)) {
                ++cursor_;
                return true;
            }
            if (chosen.choice != NO_CHOICE) culprits.insert(chosen.choice);
            error = "dependency conflict for '" + name + "':\n  " + chosen.requiredBy + " requires: " + name +
                    " " + chosen.constraint.toString() + " (selected: " + chosen.version.toString() + ")\n  " +
                    item.requiredBy + " requires: " + name + " " + spec.constraint.toString() +
                    "\nNo compatible version was found.";
            return false;
        }
        if (onStack_.count(name)) {
            error = "Cyclic dependency detected: ";
            for (const std::string& entry : stack_) error += entry + " -> ";
            error += name;
            return false;
        }
        ChoicePoint point{name, cursor_, queue_.size(), {}, 0, false, false, item.requiredBy, spec.constraint,
                          item.origin, {}, {}};
        // A version the lockfile holds is tried first, and the version list
        // is asked for only when it does not do.
        auto locked = locked_.find(name);
        if (locked != locked_.end() && spec.constraint.matches(locked->second)) {
            point.candidates.push_back(&locked->second);
            point.listPending = true;
        } else if (!addListedCandidates(point, error)) {
            return false;
        }
        choices_.push_back(std::move(point));
        if (tryNextCandidate(error)) return true;
        // Not one candidate had a release record: only the request is to blame.
        return false;
    }

    // Adds the listed versions that the point's constraint admits, highest
    // first, leaving out the locked one already tried. False with `error` when
    // none is added.
    bool addListedCandidates(ChoicePoint& point, std::string& error) {
        point.listPending = false;
        const Version* tried = point.candidates.empty() ? nullptr : point.candidates.front();
        const std::vector<Version>& versions = memo_.versions(point.name);
        if (versions.empty()) {
            error = "package '" + point.name + "' was not found in registry or local sources";
            return false;
        }
        size_t before = point.candidates.size();
        for (const Version& version : versions)
            if (point.constraint.matches(version) && !(tried && version == *tried && version.build == tried->build))
                point.candidates.push_back(&version);
        if (point.candidates.size() > before) return true;
        error = "no available version of '" + point.name + "' matches constraint '" + point.constraint.toString() +
                "'.\nAvailable versions: " + joinVersions(versions);
        return false;
    }

    // Chooses the next candidate of the newest choice point that has a
    // release record. When none is left the point is removed and false is
    // returned with `error` set.
    bool tryNextCandidate(std::string& error) {
        ChoicePoint& point = choices_.back();
        int index = static_cast<int>(choices_.size()) - 1;
        for (;;) {
            if (point.next == point.candidates.size() && point.listPending) {
                std::string listError;
                if (!addListedCandidates(point, listError) && !point.anyRelease) {
                    error = listError;
                    choices_.pop_back();
                    return false;
                }
            }
            if (point.next >= point.candidates.size()) break;
            const Version& candidate = *point.candidates[point.next++];
            const PackageReleaseInfo* release = memo_.release(point.name, candidate);
            if (!release) {
                auto locked = locked_.find(point.name);
                if (locked != locked_.end() && &locked->second == &candidate) lockedReleaseGone(point.name, candidate);
                continue;
            }
            point.anyRelease = true;
            selected_[point.name] = DependencyResolver::SelectedPackage{
                candidate, release->source, release->checksum, release, point.requiredBy, point.constraint, index};
            stack_.push_back(point.name);
            onStack_.insert(point.name);
            for (const auto& [depName, depSpec] : release->dependencies) add(depName, depSpec, point.name, index);
            cursor_ = point.cursor + 1;
            return true;
        }
        error = point.anyRelease ? point.error
                                 : "no release of '" + point.name + "' matching '" + point.constraint.toString() +
                                       "' could be fetched from the package source.";
        choices_.pop_back();
        return false;
    }

    // Undoes the newest choice: its selection and what it added to the queue.
    void undoNewest() {
        ChoicePoint& point = choices_.back();
        if (selected_.count(point.name) && !stack_.empty() && stack_.back() == point.name) {
            stack_.pop_back();
            onStack_.erase(point.name);
            selected_.erase(point.name);
        }
        queue_.resize(point.queueSize);
        cursor_ = point.cursor;
    }

    // Goes back to the newest choice among `culprits` and tries its next
    // candidate, passing the blame on while choice points are spent. False
    // when no choice is to blame: then nothing can mend the failure.
    bool backjump(ConflictSet culprits, std::string& error) {
        for (;;) {
            if (culprits.empty()) return false;
            int target = *culprits.rbegin();
            culprits.erase(target);
            // Choices newer than the target played no part in the failure.
            while (static_cast<int>(choices_.size()) > target + 1) {
                undoNewest();
                choices_.pop_back();
            }
            undoNewest();
            ChoicePoint& point = choices_.back();
            point.conflicts.insert(culprits.begin(), culprits.end());
            point.error = error;
            ConflictSet inherited = point.conflicts;
            if (point.origin != NO_CHOICE) inherited.insert(point.origin);
            if (tryNextCandidate(error)) return true;
            culprits = std::move(inherited);
        }
    }

    PackageSourceMemo& memo_;
    size_t stepBudget_;
    size_t steps_ = 0;
    std::vector<WorkItem> queue_;
    size_t cursor_ = 0;
    std::vector<ChoicePoint> choices_;
    Selection selected_;
    std::vector<std::string> stack_;
    std::unordered_set<std::string> onStack_;
    std::string lastError_;
    std::unordered_map<std::string, Version> locked_;
};

}  // namespace

DependencyGraph DependencyResolver::resolve(const Manifest& manifest, const Lockfile* lockfile, bool useLock) const {
    std::string rootName = manifest.package.name.empty() ? "project" : manifest.package.name;
    DependencyGraph graph;
    graph.root = rootName;

    std::unordered_map<std::string, Version> locked;
    if (lockfile && useLock)
        for (const LockedPackage& package : lockfile->packages) locked.emplace(package.name, package.version);
    // With the lock in use, a locked release keeps the dependencies the lock records.
    std::optional<LockPinnedSource> pinned;
    if (lockfile && useLock) pinned.emplace(source_, *lockfile);
    PackageSourceMemo memo(pinned ? static_cast<const IPackageSource&>(*pinned) : source_);
    Search search(memo, rootName, stepBudget_, std::move(locked));
    for (const auto& [name, spec] : manifest.dependencies) search.add(name, spec, rootName, NO_CHOICE);

    if (lockfile && useLock) {
        for (const LockedPackage& locked : lockfile->packages) {
            auto direct = manifest.dependencies.find(locked.name);
            if (direct == manifest.dependencies.end()) continue;
            if (direct->second.kind != DependencyKind::Registry) continue;
            if (!direct->second.constraint.matches(locked.version)) continue;
            const PackageReleaseInfo* release = memo.release(locked.name, locked.version);
            if (!release) lockedReleaseGone(locked.name, locked.version);
            SelectedPackage chosen;
            chosen.version = locked.version;
            chosen.release = release;
            chosen.requiredBy = rootName;
            chosen.constraint = direct->second.constraint;
            search.selected()[locked.name] = std::move(chosen);
        }
        // A locked package is never chosen by the search, so its own
        // dependencies join the work list here, once per package.
        for (const auto& [name, chosen] : search.selected())
            for (const auto& [depName, depSpec] : chosen.release->dependencies)
                search.add(depName, depSpec, name, NO_CHOICE);
    }

    std::string error;
    if (!search.run(error)) raise(error);
    // Told only for the releases the graph holds, not for ones the search tried and left.
    if (pinned)
        for (const LockPinnedSource::Difference& difference : pinned->differences()) {
            auto chosen = search.selected().find(difference.name);
            if (chosen != search.selected().end() && chosen->second.version == difference.version &&
                chosen->second.version.build == difference.version.build)
                graph.warnings.push_back(difference.warning);
        }

    DependencyNode rootNode;
    rootNode.name = rootName;
    rootNode.version = manifest.package.version;
    rootNode.isRoot = true;
    for (const auto& entry : manifest.dependencies) rootNode.dependencies.push_back(entry.first);
    graph.addNode(std::move(rootNode));

    // Whatever chose a package, the release the lock names keeps the lock's
    // source and checksum: a registry that reports another checksum for it
    // must not slip other code in under the same version.
    std::unordered_map<std::string, const LockedPackage*> lockedByName;
    if (lockfile)
        for (const LockedPackage& locked : lockfile->packages) lockedByName.emplace(locked.name, &locked);
    for (auto& [name, chosen] : search.selected()) {
        auto locked = lockedByName.find(name);
        if (locked == lockedByName.end()) continue;
        const LockedPackage& pin = *locked->second;
        if (!(pin.version == chosen.version) || pin.version.build != chosen.version.build) continue;
        const PackageReleaseInfo& release = *chosen.release;
        bool localSource = pin.source.rfind("local+", 0) == 0;
        chosen.source = localSource && !release.source.empty() ? release.source : pin.source;
        bool staleChecksum =
            pin.checksum.empty() || (pin.checksum.find("mock") != std::string::npos && !release.checksum.empty());
        chosen.checksum = staleChecksum ? release.checksum : pin.checksum;
    }

    for (const auto& [name, chosen] : search.selected()) {
        DependencyNode node;
        node.name = name;
        node.version = chosen.version;
        node.source = chosen.source;
        node.checksum = chosen.checksum;
        for (const auto& entry : chosen.release->dependencies) node.dependencies.push_back(entry.first);
        graph.addNode(std::move(node));
    }
    return graph;
}

}  // namespace vsm
