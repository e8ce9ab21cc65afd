#include "vsm/model/Resolver.h"

#include "vsm/model/PackageSourceMemo.h"
#include "vsm/model/VsmException.h"

#include <unordered_map>
#include <unordered_set>

namespace vsm {

namespace {

const char* const HELP = "check your dependency constraints in vesk.toml";

[[noreturn]] void raise(const std::string& message) {
    throw VsmException(ErrorCode::DependencyConflict, message, HELP, ExitCode::ResolutionFailure);
}

struct WorkItem {
    const std::string* name;
    const DependencySpec* spec;
    std::string requiredBy;  // whose dependency list holds this entry
};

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
class Search {
public:
    using Selection = std::unordered_map<std::string, DependencyResolver::SelectedPackage>;

    Search(PackageSourceMemo& memo, const std::string& rootName, size_t stepBudget,
           std::unordered_map<std::string, Version> locked)
        : memo_(memo), stepBudget_(stepBudget), locked_(std::move(locked)) {
        stack_.push_back(rootName);
        onStack_.insert(rootName);
    }

    void add(const std::string& name, const DependencySpec& spec, const std::string& requiredBy) {
        queue_.push_back({&name, &spec, requiredBy});
    }
    Selection& selected() { return selected_; }

    bool run(std::string& error) {
        for (;;) {
            if (cursor_ == queue_.size()) return true;
            if (++steps_ > stepBudget_) {
                raise("resolution gave up after " + std::to_string(stepBudget_) +
                      " steps while resolving '" + *queue_[cursor_].name +
                      "': the dependency constraints leave too many combinations to try." +
                      (lastError_.empty() ? "" : "\nLast conflict: " + lastError_));
            }
            if (step(error)) continue;
            lastError_ = error;
            if (!backtrack(error)) return false;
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
        std::string error;
    };

    // Handles the entry at the cursor; false with `error` when the branch fails.
    bool step(std::string& error) {
        const std::string& name = *queue_[cursor_].name;
        const DependencySpec& spec = *queue_[cursor_].spec;
        const std::string& requiredBy = queue_[cursor_].requiredBy;
        refuseUnsupportedKind(name, spec);

        if (auto found = selected_.find(name); found != selected_.end()) {
            const DependencyResolver::SelectedPackage& chosen = found->second;
            if (spec.constraint.matches(chosen.version)) {
                ++cursor_;
                return true;
            }
            error = "dependency conflict for '" + name + "':\n  " + chosen.requiredBy + " requires: " + name +
                    " " + chosen.constraint.toString() + " (selected: " + chosen.version.toString() + ")\n  " +
                    requiredBy + " requires: " + name + " " + spec.constraint.toString() +
                    "\nNo compatible version was found.";
            return false;
        }
        if (onStack_.count(name)) {
            error = "Cyclic dependency detected: ";
            for (const std::string& entry : stack_) error += entry + " -> ";
            error += name;
            return false;
        }
        ChoicePoint point{name, cursor_, queue_.size(), {}, 0, false, false, requiredBy, spec.constraint, {}};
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
        return tryNextCandidate(error);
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

    // Chooses the next candidate of the newest choice point that has a release record.
    bool tryNextCandidate(std::string& error) {
        ChoicePoint& point = choices_.back();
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
            if (!release) continue;
            point.anyRelease = true;
            selected_[point.name] = DependencyResolver::SelectedPackage{
                candidate, release->source, release->checksum, release, point.requiredBy, point.constraint};
            stack_.push_back(point.name);
            onStack_.insert(point.name);
            for (const auto& [depName, depSpec] : release->dependencies) add(depName, depSpec, point.name);
            cursor_ = point.cursor + 1;
            return true;
        }
        error = point.anyRelease ? point.error
                                 : "no release of '" + point.name + "' matching '" + point.constraint.toString() +
                                       "' could be fetched from the package source.";
        choices_.pop_back();
        return false;
    }

    // Undoes the newest choice and tries its next candidate, unwinding further
    // while choice points are exhausted. False when none is left.
    bool backtrack(std::string& error) {
        while (!choices_.empty()) {
            ChoicePoint& point = choices_.back();
            if (selected_.count(point.name) && !stack_.empty() && stack_.back() == point.name) {
                stack_.pop_back();
                onStack_.erase(point.name);
                selected_.erase(point.name);
            }
            queue_.resize(point.queueSize);
            cursor_ = point.cursor;
            point.error = error;
            if (tryNextCandidate(error)) return true;
        }
        return false;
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
    PackageSourceMemo memo(source_);
    Search search(memo, rootName, stepBudget_, std::move(locked));
    for (const auto& [name, spec] : manifest.dependencies) search.add(name, spec, rootName);

    if (lockfile && useLock) {
        for (const LockedPackage& locked : lockfile->packages) {
            auto direct = manifest.dependencies.find(locked.name);
            if (direct == manifest.dependencies.end()) continue;
            if (direct->second.kind != DependencyKind::Registry) continue;
            if (!direct->second.constraint.matches(locked.version)) continue;
            const PackageReleaseInfo* release = memo.release(locked.name, locked.version);
            if (!release) continue;
            SelectedPackage chosen;
            chosen.version = locked.version;
            bool localSource = locked.source.rfind("local+", 0) == 0;
            chosen.source = localSource && !release->source.empty() ? release->source : locked.source;
            bool staleChecksum = locked.checksum.empty() ||
                                 (locked.checksum.find("mock") != std::string::npos && !release->checksum.empty());
            chosen.checksum = staleChecksum ? release->checksum : locked.checksum;
            chosen.release = release;
            chosen.requiredBy = rootName;
            chosen.constraint = direct->second.constraint;
            search.selected()[locked.name] = std::move(chosen);
        }
        // A locked package is never chosen by the search, so its own
        // dependencies join the work list here, once per package.
        for (const auto& [name, chosen] : search.selected())
            for (const auto& [depName, depSpec] : chosen.release->dependencies) search.add(depName, depSpec, name);
    }

    std::string error;
    if (!search.run(error)) raise(error);

    DependencyNode rootNode;
    rootNode.name = rootName;
    rootNode.version = manifest.package.version;
    rootNode.isRoot = true;
    for (const auto& entry : manifest.dependencies) rootNode.dependencies.push_back(entry.first);
    graph.addNode(std::move(rootNode));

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
