// Resolves a generated registry of 1,000 packages with 20 versions each
// through an in-memory source and reports the time and the source calls.
#include "vsm/model/Lockfile.h"
#include "vsm/model/Resolver.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace {

struct Release {
    std::vector<std::pair<std::string, std::string>> deps;  // name, constraint
    bool withdrawn = false;
};

class GeneratedSource : public vsm::IPackageSource {
public:
    GeneratedSource(int packages, int versions, unsigned seed) {
        std::mt19937 random(seed);
        for (int p = 0; p < packages; ++p) {
            std::string name = "pkg" + std::to_string(p);
            auto& list = releases_[name];
            for (int v = 0; v < versions; ++v) {
                std::string version = "1." + std::to_string(v) + ".0";
                Release release;
                // Dependencies only point to later packages, so the graph has no cycle.
                // The first one is always the next package, so every package is reached.
                int count = p + 1 < packages ? 1 + static_cast<int>(random() % 4) : 0;
                for (int d = 0; d < count; ++d) {
                    int target = p + 1 + (d ? static_cast<int>(random() % std::min(50, packages - p - 1)) : 0);
                    std::string constraint = random() % 2 ? "^1" : ">=1." + std::to_string(random() % 10);
                    release.deps.emplace_back("pkg" + std::to_string(target), constraint);
                }
                // The newest release of every tenth package has no release record
                // (withdrawn), so the search falls back to the one before.
                release.withdrawn = v + 1 == versions && p % 10 == 0;
                list.emplace(version, std::move(release));
            }
        }
    }

    std::vector<vsm::Version> getAvailableVersions(const std::string& name) const override {
        ++versionCalls;
        std::vector<vsm::Version> out;
        auto found = releases_.find(name);
        if (found == releases_.end()) return out;
        for (const auto& entry : found->second) out.push_back(*vsm::Version::parse(entry.first));
        return out;
    }

    std::optional<vsm::PackageReleaseInfo> getPackageInfo(const std::string& name,
                                                          const vsm::Version& version) const override {
        ++infoCalls;
        auto found = releases_.find(name);
        if (found == releases_.end()) return std::nullopt;
        auto release = found->second.find(version.toString());
        if (release == found->second.end() || release->second.withdrawn) return std::nullopt;
        vsm::PackageReleaseInfo info;
        info.name = name;
        info.version = version;
        info.source = "registry+https://bench";
        info.checksum = "sha256:" + std::string(64, '0');
        for (const auto& [dep, constraint] : release->second.deps)
            info.dependencies[dep] = *vsm::DependencySpec::parse(dep, vsm::TomlValue(constraint));
        return info;
    }

    mutable long versionCalls = 0;
    mutable long infoCalls = 0;

private:
    std::map<std::string, std::map<std::string, Release>> releases_;
};

}  // namespace

int main(int argc, char** argv) {
    int packages = argc > 1 ? std::atoi(argv[1]) : 1000;
    int versions = argc > 2 ? std::atoi(argv[2]) : 20;
    GeneratedSource source(packages, versions, 42);

    // The project depends on the first 20 packages, which reach the rest.
    std::string text = "[package]\nname = \"bench\"\n[dependencies]\n";
    for (int p = 0; p < 20 && p < packages; ++p) text += "pkg" + std::to_string(p) + " = \"*\"\n";
    auto manifest = vsm::Manifest::fromString(text);

    auto start = std::chrono::steady_clock::now();
    vsm::DependencyGraph graph = vsm::DependencyResolver(source).resolve(*manifest, nullptr, true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    size_t resolved = graph.nodes.size() - 1;
    std::printf("resolved %zu of %d packages (%d versions each) in %.3f s\n", resolved, packages, versions, seconds);
    std::printf("source calls: %ld version lists, %ld release records; %.2f calls per resolved package\n",
                source.versionCalls, source.infoCalls,
                resolved ? static_cast<double>(source.versionCalls + source.infoCalls) / resolved : 0.0);
    std::printf("target: under 1 s -> %s\n", seconds < 1.0 ? "met" : "missed");

    // The same project again with the lock that resolve gives, as install reads it.
    vsm::Lockfile lock = vsm::Lockfile::fromGraph(graph);
    start = std::chrono::steady_clock::now();
    vsm::DependencyGraph locked = vsm::DependencyResolver(source).resolve(*manifest, &lock, true);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("resolved again with its lock of %zu packages in %.3f s (%s)\n", lock.packages.size(), seconds,
                vsm::Lockfile::fromGraph(locked).toString() == lock.toString() ? "same lock" : "another lock");
    return 0;
}
