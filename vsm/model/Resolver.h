#pragma once

#include "vsm/model/Constraint.h"
#include "vsm/model/DependencyGraph.h"
#include "vsm/model/Lockfile.h"
#include "vsm/model/Manifest.h"
#include "vsm/model/PackageSource.h"

#include <cstddef>
#include <string>

namespace vsm {

// Depth-first search with conflict-directed backjumping over a work list of
// dependencies. The first entry that reaches a package picks the highest
// version its constraint admits; later entries only check that choice.
class DependencyResolver {
public:
    struct SelectedPackage {
        Version version;
        std::string source;
        std::string checksum;
        const PackageReleaseInfo* release = nullptr;  // the chosen release, owned by the resolve's answer memo
        std::string requiredBy;  // whose dependency list led to the choice
        Constraint constraint;
        int choice = -1;  // the search's choice point that made it; -1 for a locked version taken as is
    };

    // Work-list entries examined before a hopeless search is given up.
    static constexpr size_t DEFAULT_STEP_BUDGET = 5'000'000;

    explicit DependencyResolver(const IPackageSource& source, size_t stepBudget = DEFAULT_STEP_BUDGET)
        : source_(source), stepBudget_(stepBudget) {}

    // Throws VsmException (VSM005, exit status 4) when no solution is found.
    DependencyGraph resolve(const Manifest& manifest, const Lockfile* lockfile, bool useLock) const;

private:
    const IPackageSource& source_;
    size_t stepBudget_;
};

}  // namespace vsm
