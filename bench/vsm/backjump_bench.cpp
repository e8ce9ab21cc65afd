// Times the resolver on a graph where going back one choice at a time is
// hopeless: each of p1..pN has 15 versions whose newest 14 need z ^2 and whose
// 1.0.0 needs z ^1, and q 1.0.0 needs z ^1, so only every p at 1.0.0 fits.
//   vsm_backjump_bench [N ...]      (default: 5 10 20)
#include "vsm/model/Resolver.h"
#include "vsm/model/VsmException.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// An in-memory registry filled by the constructor and only read afterwards. Both lookups answer an
// unknown name with an empty result instead of throwing.
class ShapeSource : public vsm::IPackageSource {
public:
    explicit ShapeSource(int n) {
        for (int i = 1; i <= n; ++i) {
            std::string name = "p" + std::to_string(i);
            releases_[name]["1.0.0"] = "^1";
            // v runs from 1 to 14, giving 1.1.0 up to 1.14.0; with 1.0.0 above that makes 15
            // versions.
            for (int v = 1; v < 15; ++v) releases_[name]["1." + std::to_string(v) + ".0"] = "^2";
        }
        releases_["q"]["1.0.0"] = "^1";
        // No version of z meets both ^1 and ^2, which is what makes the choices conflict. The
        // empty constraint marks z as having no dependencies.
        for (const char* version : {"1.0.0", "1.1.0", "2.0.0", "2.1.0"}) releases_["z"][version] = "";
    }

    std::vector<vsm::Version> getAvailableVersions(const std::string& name) const override {
        std::vector<vsm::Version> out;
        auto found = releases_.find(name);
        if (found == releases_.end()) return out;
        // The map sorts its keys as text, so 1.10.0 comes before 1.2.0 and the list is not in
        // version order. The dereference relies on the constructor writing only keys that parse.
        for (const auto& entry : found->second) out.push_back(*vsm::Version::parse(entry.first));
        return out;
    }

    std::optional<vsm::PackageReleaseInfo> getPackageInfo(const std::string& name,
                                                          const vsm::Version& version) const override {
        auto found = releases_.find(name);
        if (found == releases_.end()) return std::nullopt;
        // The lookup works only while toString gives back the very text used as the key, such as
        // 1.3.0.
        auto release = found->second.find(version.toString());
        if (release == found->second.end()) return std::nullopt;
        vsm::PackageReleaseInfo info{name, version, "registry+https://bench", "sha256:" + std::string(64, '0'), {}};
        if (!release->second.empty())
            info.dependencies["z"] = *vsm::DependencySpec::parse("z", vsm::TomlValue(release->second));
        return info;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> releases_;  // name -> version -> z constraint
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {5, 10, 20};
    for (int n : sizes) {
        ShapeSource source(n);
        // q and every p accept any version here, so all the limits on z come from the releases.
        std::string text = "[package]\nname = \"bench\"\n[dependencies]\nq = \"*\"\n";
        for (int i = 1; i <= n; ++i) text += "p" + std::to_string(i) + " = \"*\"\n";
        auto manifest = vsm::Manifest::fromString(text);
        // The source and the manifest are built before the clock starts, so only resolving is
        // timed.
        auto start = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            vsm::DependencyGraph graph = vsm::DependencyResolver(source).resolve(*manifest, nullptr, true);
            outcome = "solved, z " + graph.nodes.at("z").version.toString();
        } catch (const vsm::VsmException& e) {
            // Keeps the first line of the message; without a line break find gives npos and substr
            // keeps it all.
            outcome = "failed: " + e.message.substr(0, e.message.find('\n'));
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("N = %2d: %8.3f s  %s\n", n, seconds, outcome.c_str());
    }
    return 0;
}
