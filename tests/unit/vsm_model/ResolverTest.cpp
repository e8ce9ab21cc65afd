/*
 * Runs the dependency resolver against an in-memory package source and checks the graph it returns
 * or the exception it throws. Tests publish releases, build a manifest from TOML text, fill a
 * lockfile where one matters, and call resolve, whose last argument decides whether the lock is
 * kept. The source counts the questions it gets, so some tests also check how much the search
 * asked for. Between them they cover version choice, going back after conflicts, error texts,
 * locked releases, and the limits on steps and failed lookups.
 */
#include "vsm/model/PackageSourceMemo.h"
#include "vsm/model/Resolver.h"
#include "vsm/model/VsmException.h"

#include <gtest/gtest.h>

#include <map>

using vsm::DependencyGraph;
using vsm::DependencyResolver;
using vsm::Lockfile;
using vsm::Manifest;
using vsm::PackageReleaseInfo;
using vsm::Version;
using vsm::VsmException;

namespace {

// An in-memory registry: "name" -> version text -> dependency constraints.
class MemorySource : public vsm::IPackageSource {
public:
    // Publishing the same name and version again replaces the earlier release, which lets a test
    // change a record between two runs. With withRecord false the version is still listed, but
    // getPackageInfo has no answer for it.
    void publish(const std::string& name, const std::string& version,
                 std::map<std::string, std::string> deps = {}, bool withRecord = true) {
        releases_[name][version] = {std::move(deps), withRecord};
    }

    // The list follows the order of the version texts, where 1.10.0 comes before 1.9.0, so a test
    // that expects the highest version relies on the resolver to rank them. A name that was not
    // published gives an empty list.
    std::vector<Version> getAvailableVersions(const std::string& name) const override {
        ++versionCalls[name];
        std::vector<Version> out;
        auto found = releases_.find(name);
        if (found == releases_.end()) return out;
        for (const auto& entry : found->second) out.push_back(*Version::parse(entry.first));
        return out;
    }

    // Answers nullopt alike for an unknown name, an unlisted version and a release without a
    // record, and counts the question in each case.
    std::optional<PackageReleaseInfo> getPackageInfo(const std::string& name, const Version& version) const override {
        ++infoCalls[name + "@" + version.toString()];
        auto found = releases_.find(name);
        if (found == releases_.end()) return std::nullopt;
        // The lookup uses the version's text form, so a release is found only if toString gives
        // back the text it was published under.
        auto release = found->second.find(version.toString());
        if (release == found->second.end() || !release->second.withRecord) return std::nullopt;
        PackageReleaseInfo info;
        info.name = name;
        info.version = version;
        info.source = "registry+https://test";
        // Built from name and version, as in sha256:web2.1.0, so a test can tell which release a
        // node was filled from and whether a checksum came from here or from the lock.
        info.checksum = "sha256:" + name + version.toString();
        for (const auto& [dep, constraint] : release->second.deps)
            info.dependencies[dep] = *vsm::DependencySpec::parse(dep, vsm::TomlValue(constraint));
        return info;
    }

    mutable std::map<std::string, int> versionCalls;
    mutable std::map<std::string, int> infoCalls;

private:
    struct Release {
        std::map<std::string, std::string> deps;
        bool withRecord;
    };
    std::map<std::string, std::map<std::string, Release>> releases_;
};

// The text must be a valid manifest: the expectation only records a parse error, and the result is
// dereferenced after it.
Manifest manifest(const std::string& text) {
    std::string error;
    auto m = Manifest::fromString(text, &error);
    EXPECT_TRUE(m) << error;
    return *m;
}

// The lines in deps go right below the [dependencies] header. The name app is what the root node
// and the error texts show.
Manifest app(const std::string& deps) { return manifest("[package]\nname = \"app\"\n[dependencies]\n" + deps); }

// Gives - for a package the graph lacks, so that a failed comparison shows the absence instead of
// an exception from at().
std::string versionOf(const DependencyGraph& graph, const std::string& name) {
    auto found = graph.nodes.find(name);
    return found == graph.nodes.end() ? "-" : found->second.version.toString();
}

// Expects resolve to fail with a dependency conflict and returns the message for the caller to
// compare. A lock, if given, is kept. Error code, exit code and help are checked here, so only
// failures that share all three can use this helper; tests for other kinds catch the exception
// themselves.
std::string failure(const MemorySource& source, const Manifest& m, const Lockfile* lock = nullptr) {
    try {
        DependencyResolver(source).resolve(m, lock, true);
    } catch (const VsmException& e) {
        EXPECT_EQ(e.code, vsm::ErrorCode::DependencyConflict);
        EXPECT_EQ(e.exitCode, vsm::ExitCode::ResolutionFailure);
        EXPECT_EQ(e.help, "check your dependency constraints in vesk.toml");
        return e.message;
    }
    // Reached only when nothing was thrown. The empty string then fails the caller's comparison as
    // well.
    ADD_FAILURE() << "resolution succeeded";
    return "";
}

}  // namespace

TEST(Resolver, PicksHighestMatchingVersionsTransitively) {
    MemorySource source;
    source.publish("web", "2.0.0", {{"url", "^1.0"}});
    source.publish("web", "2.1.0", {{"url", "^1.0"}, {"log", "~0.4"}});
    source.publish("web", "3.0.0");
    source.publish("url", "1.0.3");
    source.publish("url", "1.1.0-beta");
    source.publish("log", "0.4.1");
    source.publish("log", "0.5.0");
    // ^2 shuts out web 3.0.0, so 2.1.0 is taken, and it brings in log, which 2.0.0 does not need.
    // For url, ^1.0 passes over the prerelease 1.1.0-beta, and ~0.4 keeps log below 0.5.0.
    DependencyGraph graph = DependencyResolver(source).resolve(app("web = \"^2\"\n"), nullptr, true);
    EXPECT_EQ(graph.root, "app");
    EXPECT_TRUE(graph.nodes.at("app").isRoot);
    EXPECT_EQ(graph.nodes.at("app").dependencies, (std::vector<std::string>{"web"}));
    EXPECT_EQ(versionOf(graph, "web"), "2.1.0");
    EXPECT_EQ(versionOf(graph, "url"), "1.0.3");
    EXPECT_EQ(versionOf(graph, "log"), "0.4.1");
    EXPECT_EQ(graph.nodes.at("web").checksum, "sha256:web2.1.0");
    // The root app counts as a node beside web, url and log.
    EXPECT_EQ(graph.nodes.size(), 4u);
}

TEST(Resolver, ProjectWithoutDependenciesAsksNothing) {
    MemorySource source;
    // Without a [package] table there is no name, so the root is called project. The dev
    // dependency x stays out of the graph; resolving it would have meant asking the source.
    Manifest m = manifest("[workspace]\nmembers = []\n[dev-dependencies]\nx = \"1\"\n");
    DependencyGraph graph = DependencyResolver(source).resolve(m, nullptr, true);
    EXPECT_EQ(graph.root, "project");
    EXPECT_EQ(graph.nodes.size(), 1u);
    EXPECT_TRUE(source.versionCalls.empty());
}

TEST(Resolver, BacktracksToAnEarlierChoice) {
    MemorySource source;
    // The highest a wants c ^2 while the only b wants c ^1, so preferring the newest release leads
    // nowhere here.
    source.publish("a", "1.0.0", {{"c", "^1"}});
    source.publish("a", "2.0.0", {{"c", "^2"}});
    source.publish("b", "1.0.0", {{"c", "^1"}});
    source.publish("c", "1.5.0");
    source.publish("c", "2.0.0");
    // Whichever of a and b comes first, only a 1.0.0 with c 1.5.0 satisfies both.
    DependencyGraph graph = DependencyResolver(source).resolve(app("a = \"*\"\nb = \"*\"\n"), nullptr, true);
    EXPECT_EQ(versionOf(graph, "a"), "1.0.0");
    EXPECT_EQ(versionOf(graph, "c"), "1.5.0");
}

TEST(Resolver, ConflictText) {
    MemorySource source;
    source.publish("web", "1.0.0", {{"util", "^1.2"}});
    source.publish("db", "1.0.0", {{"util", "^2.0"}});
    source.publish("util", "1.4.2");
    source.publish("util", "2.1.0");
    // web and db have one release each, so there is no other choice to go back to. The text first
    // names the requirement with the version selected for it, then the requirement which that
    // version fails.
    std::string message = failure(source, app("web = \"1\"\n"
                                              "db = \"1\"\n"));
    // Either order of the two direct dependencies ends in one of the two texts.
    const std::string webFirst =
        "dependency conflict for 'util':\n"
        "  web requires: util ^1.2 (selected: 1.4.2)\n"
        "  db requires: util ^2.0\n"
        "No compatible version was found.";
    const std::string dbFirst =
        "dependency conflict for 'util':\n"
        "  db requires: util ^2.0 (selected: 2.1.0)\n"
        "  web requires: util ^1.2\n"
        "No compatible version was found.";
    EXPECT_TRUE(message == webFirst || message == dbFirst) << message;
}

TEST(Resolver, NotFoundAndNoMatchTexts) {
    MemorySource source;
    // An empty version list is reported as a package that was not found, which differs from a
    // package whose versions all miss the constraint.
    EXPECT_EQ(failure(source, app("ghost = \"1\"\n")), "package 'ghost' was not found in registry or local sources");
    // Seven versions, of which the text names the five highest, newest first, and stands an
    // ellipsis for 1.0.0 and 0.9.0. Publishing them out of order shows that the text is sorted by
    // version.
    for (const char* v : {"1.0.0", "1.1.0", "1.2.0", "1.3.0", "1.4.0", "1.5.0", "0.9.0"}) source.publish("seven", v);
    EXPECT_EQ(failure(source, app("seven = \"^2\"\n")),
              "no available version of 'seven' matches constraint '^2'.\n"
              "Available versions: 1.5.0, 1.4.0, 1.3.0, 1.2.0, 1.1.0, ...");
    // Five versions are the most that fit without the ellipsis.
    for (const char* v : {"1.0.0", "1.1.0", "1.2.0", "1.3.0", "1.4.0"}) source.publish("five", v);
    EXPECT_EQ(failure(source, app("five = \"^2\"\n")),
              "no available version of 'five' matches constraint '^2'.\n"
              "Available versions: 1.4.0, 1.3.0, 1.2.0, 1.1.0, 1.0.0");
}

TEST(Resolver, CandidatesWithoutRecordsAreSkippedAndNamedWhenNoneIsLeft) {
    MemorySource source;
    // 1.1.0 is listed and is the highest match, but it has no record, so the resolver falls back
    // to 1.0.0.
    source.publish("a", "1.1.0", {}, false);
    source.publish("a", "1.0.0");
    EXPECT_EQ(versionOf(DependencyResolver(source).resolve(app("a = \"^1\"\n"), nullptr, true), "a"), "1.0.0");
    MemorySource broken;
    broken.publish("b", "1.0.0", {}, false);
    std::string message = failure(broken, app("b = \"^1\"\n"));
    EXPECT_NE(message.find("'b'"), std::string::npos) << message;
}

TEST(Resolver, CyclesBetweenPackagesAreAcceptedButNotThroughTheRoot) {
    MemorySource source;
    // a and b need each other. When b asks for a, the a already chosen meets the constraint, so
    // the circle closes without a conflict.
    source.publish("a", "1.0.0", {{"b", "1"}});
    source.publish("b", "1.0.0", {{"a", "1"}});
    DependencyGraph graph = DependencyResolver(source).resolve(app("a = \"1\"\n"), nullptr, true);
    EXPECT_EQ(versionOf(graph, "b"), "1.0.0");

    MemorySource rooted;
    rooted.publish("a", "1.0.0", {{"b", "1"}});
    rooted.publish("b", "1.0.0", {{"app", "1"}});
    // app is published as well, so the failure comes from a dependency leading back to the root's
    // name and not from a package that cannot be found.
    rooted.publish("app", "1.0.0");
    EXPECT_EQ(failure(rooted, app("a = \"1\"\n")), "Cyclic dependency detected: app -> a -> b -> app");
}

TEST(Resolver, StarAdmitsPrereleases) {
    MemorySource source;
    source.publish("a", "1.0.0");
    source.publish("a", "2.0.0-beta");
    // 2.0.0-beta ranks above 1.0.0 and * does not filter it out, unlike ^1.0 in the first test,
    // which passes over 1.1.0-beta.
    EXPECT_EQ(versionOf(DependencyResolver(source).resolve(app("a = \"*\"\n"), nullptr, true), "a"), "2.0.0-beta");
}

TEST(Resolver, AsksTheSourceOncePerAnswer) {
    MemorySource source;
    source.publish("a", "1.0.0", {{"c", "^1"}});
    source.publish("a", "2.0.0", {{"c", "^2"}});
    source.publish("a", "3.0.0", {{"c", "^3"}});
    source.publish("b", "1.0.0", {{"c", "^1"}});
    source.publish("c", "1.0.0");
    source.publish("c", "2.0.0");
    source.publish("c", "3.0.0");
    // a 3.0.0 and a 2.0.0 both clash with b over c before a 1.0.0 fits, so the search has reason
    // to return to the same packages. Counts of one show that answers are remembered between
    // attempts.
    DependencyResolver(source).resolve(app("a = \"*\"\nb = \"*\"\n"), nullptr, true);
    for (const auto& [name, calls] : source.versionCalls) EXPECT_EQ(calls, 1) << name;
    for (const auto& [release, calls] : source.infoCalls) EXPECT_EQ(calls, 1) << release;
}

TEST(Resolver, LockedPackagesKeepTheirVersionAndBringTheirDependencies) {
    MemorySource source;
    source.publish("web", "2.0.0", {{"url", "^1"}});
    source.publish("web", "2.5.0", {{"url", "^1"}});
    source.publish("url", "1.0.0", {{"log", "*"}});
    source.publish("log", "0.1.0");
    Lockfile lock;
    lock.packages.push_back({"web", *Version::parse("2.0.0"), "local+/tmp/x", "sha256:mock", {"url"}});
    lock.packages.push_back({"url", *Version::parse("1.0.0"), "", "", {"log"}});  // not direct: not pre-selected
    DependencyGraph graph = DependencyResolver(source).resolve(app("web = \"^2\"\n"), &lock, true);
    EXPECT_EQ(versionOf(graph, "web"), "2.0.0");
    // The lock names another source and checksum for web, yet here the graph holds those of the
    // package source. LockedChecksumsAndSourcesStayUnlessStale has an entry whose values are kept.
    EXPECT_EQ(graph.nodes.at("web").source, "registry+https://test");
    EXPECT_EQ(graph.nodes.at("web").checksum, "sha256:web2.0.0");
    // The locked package's own dependencies are resolved and reach the graph and the lockfile.
    EXPECT_EQ(versionOf(graph, "url"), "1.0.0");
    EXPECT_EQ(versionOf(graph, "log"), "0.1.0");
    // web, url and log are counted; the root gets no lock entry.
    EXPECT_EQ(Lockfile::fromGraph(graph).packages.size(), 3u);

    // Without the flag, or when the constraint moved on, the lock is ignored.
    EXPECT_EQ(versionOf(DependencyResolver(source).resolve(app("web = \"^2\"\n"), &lock, false), "web"), "2.5.0");
    EXPECT_EQ(versionOf(DependencyResolver(source).resolve(app("web = \">=2.1\"\n"), &lock, true), "web"), "2.5.0");
}

// A locked release keeps the dependencies the lock records, whatever its
// record at the registry says now; each difference is told, once per release.
TEST(Resolver, ALockedReleaseKeepsTheDependenciesTheLockRecords) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> registryNow;  // x 1.0.0's dependencies at the registry
        std::string warning;                              // "" when none
    } cases[] = {
        {"unchanged", {{"y", "^1"}}, ""},
        {"one added", {{"y", "^1"}, {"z", "^1"}}, "it adds z"},
        {"one dropped", {}, "it no longer lists y"},
        {"a constraint the locked one misses", {{"y", "^2"}},
         "it asks y ^2, which the locked y 1.0.0 does not meet"},
        {"all at once", {{"y", "^2"}, {"z", "*"}, {"w", "*"}},
         "it asks y ^2, which the locked y 1.0.0 does not meet; adds w; adds z"},
    };
    for (const Case& c : cases) {
        MemorySource source;
        source.publish("x", "1.0.0", c.registryNow);
        source.publish("y", "1.0.0");
        // Higher versions of y exist, so the lock comparison below would show it if y moved off
        // its locked 1.0.0.
        source.publish("y", "1.5.0");
        source.publish("y", "2.0.0");
        source.publish("z", "1.0.0");
        source.publish("w", "1.0.0");
        Lockfile lock;
        lock.packages.push_back({"x", *Version::parse("1.0.0"), "", "sha256:x", {"y"}});
        lock.packages.push_back({"y", *Version::parse("1.0.0"), "", "sha256:y", {}});
        DependencyGraph graph = DependencyResolver(source).resolve(app("x = \"^1\"\n"), &lock, true);
        // In all five cases the graph has to give back the same lockfile text it started from,
        // whatever the record of x says now.
        EXPECT_EQ(Lockfile::fromGraph(graph).toString(), lock.toString()) << c.what;
        if (!c.warning.empty()) {
            // Several differences share one warning. Unmet constraints come before added names,
            // and added names are in order: y ^2, z and w give the part about y, then adds w, then
            // adds z.
            ASSERT_EQ(graph.warnings.size(), 1u) << c.what;
            EXPECT_EQ(graph.warnings[0], "The registry now gives x 1.0.0 other dependencies than vesk.lock records (" +
                                             c.warning +
                                             "); vsm installs what vesk.lock records. Run 'vsm update' to take "
                                             "the registry's.")
                << c.what;
        } else {
            EXPECT_TRUE(graph.warnings.empty()) << c.what;
        }
        // Update takes the registry's list.
        DependencyGraph updated = DependencyResolver(source).resolve(app("x = \"^1\"\n"), &lock, false);
        // The size may be zero: in the dropped case x ends up with no dependencies although the
        // lock still names y.
        EXPECT_EQ(updated.nodes.at("x").dependencies.size(), c.registryNow.size()) << c.what;
        EXPECT_TRUE(updated.warnings.empty()) << c.what;
    }
}

// Only what the graph ends up holding is told: a locked release the search
// tried and left earns no warning, and a name the lock repeats is no difference.
TEST(Resolver, LockDifferencesAreToldOnlyForReleasesTaken) {
    MemorySource source;
    source.publish("a", "1.0.0", {{"x", "^1"}});
    // w has no lock entry and needs x 1.5.0 or newer, while the lock holds x at 1.0.0.
    source.publish("w", "1.0.0", {{"x", ">=1.5"}});
    source.publish("x", "1.0.0", {{"y", "^1"}, {"z", "^1"}});  // the lock says only y
    source.publish("x", "1.5.0", {{"y", "^1"}});
    source.publish("y", "1.0.0");
    source.publish("z", "1.0.0");
    Lockfile lock;
    lock.packages.push_back({"a", *Version::parse("1.0.0"), "", "sha256:a", {"x"}});
    lock.packages.push_back({"x", *Version::parse("1.0.0"), "", "sha256:x", {"y", "y"}});
    lock.packages.push_back({"y", *Version::parse("1.0.0"), "", "sha256:y", {}});
    // The new w needs a newer x: the locked x 1.0.0 is tried, left, and not told of.
    DependencyGraph moved = DependencyResolver(source).resolve(app("a = \"^1\"\nw = \"1\"\n"), &lock, true);
    EXPECT_EQ(moved.nodes.at("x").version.toString(), "1.5.0");
    // Shows that the locked x 1.0.0 was really looked at before the search left it. Without this
    // check, the lack of a warning could simply mean that it was never tried.
    EXPECT_EQ(source.infoCalls["x@1.0.0"], 1);
    EXPECT_TRUE(moved.warnings.empty());
    // This replaces the record of x 1.0.0 and drops z from it, so the repeated y in the lock is
    // the only thing left that could pass for a difference. The next manifest leaves w out, so the
    // locked x can stay.
    source.publish("x", "1.0.0", {{"y", "^1"}});
    DependencyGraph kept = DependencyResolver(source).resolve(app("a = \"^1\"\n"), &lock, true);
    EXPECT_EQ(kept.nodes.at("x").dependencies, std::vector<std::string>{"y"});
    EXPECT_TRUE(kept.warnings.empty());
}

TEST(Resolver, LockedChecksumsAndSourcesStayUnlessStale) {
    MemorySource source;
    source.publish("a", "1.0.0");
    Lockfile lock;
    lock.packages.push_back({"a", *Version::parse("1.0.0"), "registry+https://old", "sha256:MOCK", {}});
    DependencyGraph graph = DependencyResolver(source).resolve(app("a = \"1\"\n"), &lock, true);
    EXPECT_EQ(graph.nodes.at("a").source, "registry+https://old");
    EXPECT_EQ(graph.nodes.at("a").checksum, "sha256:MOCK");
}

TEST(Resolver, ConflictWithALockedVersionNamesThePackage) {
    MemorySource source;
    source.publish("a", "1.0.0");
    source.publish("a", "1.5.0");
    source.publish("b", "1.0.0", {{"a", ">=1.5"}});
    Lockfile lock;
    lock.packages.push_back({"a", *Version::parse("1.0.0"), "", "", {}});
    // a is a direct dependency, so its locked 1.0.0 holds even though 1.5.0 would meet both ^1 and
    // >=1.5. In LockDifferencesAreToldOnlyForReleasesTaken the locked x is reached only through
    // other packages, and there the search may move it.
    std::string message = failure(source, app("a = \"^1\"\nb = \"1\"\n"), &lock);
    EXPECT_NE(message.find("dependency conflict for 'a'"), std::string::npos) << message;
    EXPECT_NE(message.find("app requires: a ^1 (selected: 1.0.0)"), std::string::npos) << message;
}

TEST(Resolver, PathAndGitDependenciesAreRefusedNotReplaced) {
    MemorySource source;
    // Both names are also published, so a resolver that ignored the path or git field would find a
    // package of that name and succeed with the wrong one.
    source.publish("local", "1.0.0");
    source.publish("repo", "1.0.0");
    EXPECT_EQ(failure(source, app("local = { path = \"../local\" }\n")),
              "dependency 'local' comes from the local path '../local', and path dependencies are not supported yet.");
    EXPECT_EQ(failure(source, app("repo = { git = \"https://x/repo.git\" }\n")),
              "dependency 'repo' comes from the git repository 'https://x/repo.git', and git dependencies are not "
              "supported yet.");
}

TEST(Resolver, ConflictsGoBackToTheChoiceThatCausedThem) {
    // Each of the n packages has 20 versions that all need z ^1, while the
    // project pins z ^2: going back one choice at a time would try 20^n
    // combinations before giving up; going back to the cause proves the
    // conflict at once.
    MemorySource source;
    const int n = 12;
    std::string deps = "z = \"^2\"\n";
    for (int i = 0; i < n; ++i) {
        std::string name = "p" + std::to_string(i);
        deps += name + " = \"*\"\n";
        for (int v = 0; v < 20; ++v) source.publish(name, "1." + std::to_string(v) + ".0", {{"z", "^1"}});
    }
    source.publish("z", "1.0.0");
    source.publish("z", "2.0.0");
    Manifest m = app(deps);
    try {
        // The step limit tells the two outcomes apart. A search that ran through the combinations
        // would stop at 20000 steps with ResolutionGaveUp, so the DependencyConflict code below
        // shows that the conflict was proven.
        DependencyResolver(source, 20000).resolve(m, nullptr, true);
        FAIL() << "resolution succeeded";
    } catch (const VsmException& e) {
        EXPECT_EQ(e.code, vsm::ErrorCode::DependencyConflict);
        EXPECT_EQ(e.exitCode, vsm::ExitCode::ResolutionFailure);
        EXPECT_NE(e.message.find("dependency conflict for 'z'"), std::string::npos) << e.message;
    }
}

TEST(Resolver, SolvesWhereOnlyTheOldestReleasesFit) {
    // Each p has 15 versions; the newest 14 need z ^2, the oldest z ^1, and q
    // needs z ^1: only every p at 1.0.0 fits.
    for (int n : {1, 6, 20}) {
        MemorySource source;
        std::string deps = "q = \"*\"\n";
        for (int i = 0; i < n; ++i) {
            std::string name = "p" + std::to_string(i);
            deps += name + " = \"*\"\n";
            source.publish(name, "1.0.0", {{"z", "^1"}});
            for (int v = 1; v < 15; ++v) source.publish(name, "1." + std::to_string(v) + ".0", {{"z", "^2"}});
        }
        source.publish("q", "1.0.0", {{"z", "^1"}});
        source.publish("z", "1.0.0");
        source.publish("z", "1.1.0");
        source.publish("z", "2.0.0");
        source.publish("z", "2.1.0");
        DependencyGraph graph = DependencyResolver(source, 200000).resolve(app(deps), nullptr, true);
        // z ^1 admits 1.0.0 and 1.1.0, and the higher one is taken: only the p packages fall back
        // to their oldest release.
        EXPECT_EQ(versionOf(graph, "z"), "1.1.0") << n;
        for (int i = 0; i < n; ++i) EXPECT_EQ(versionOf(graph, "p" + std::to_string(i)), "1.0.0") << n;
    }
}

TEST(Resolver, ASearchStoppedAtItsLimitSaysItGaveUp) {
    MemorySource source;
    source.publish("a", "1.0.0", {{"b", "*"}});
    source.publish("b", "1.0.0", {{"c", "*"}});
    source.publish("c", "1.0.0");
    Manifest m = app("a = \"*\"\n");
    // Three entries need three steps: a limit of three is enough, two is not.
    EXPECT_EQ(versionOf(DependencyResolver(source, 3).resolve(m, nullptr, true), "c"), "1.0.0");
    try {
        // The two steps go to a and b, which leaves c as the package named in the message.
        DependencyResolver(source, 2).resolve(m, nullptr, true);
        FAIL() << "resolution succeeded";
    } catch (const VsmException& e) {
        // Running out of steps has its own code, because it proves nothing about whether a
        // solution exists. The helper failure expects DependencyConflict, so this test catches the
        // exception itself.
        EXPECT_EQ(e.code, vsm::ErrorCode::ResolutionGaveUp);
        EXPECT_EQ(e.exitCode, vsm::ExitCode::ResolutionFailure);
        EXPECT_EQ(e.message, "resolution gave up after 2 steps while resolving 'c', before it found a solution or "
                             "proved that there is none.");
        EXPECT_EQ(e.message.find("conflict"), std::string::npos);
    }
}

TEST(Resolver, LockedTransitivePackagesStayPinnedAndCostOneQuestion) {
    MemorySource source;
    source.publish("web", "2.0.0", {{"url", "^1"}});
    source.publish("url", "1.0.0", {{"log", "*"}});
    source.publish("url", "1.5.0", {{"log", "*"}});
    source.publish("log", "0.1.0");
    source.publish("log", "0.2.0");
    Lockfile lock;
    lock.packages.push_back({"log", *Version::parse("0.1.0"), "", "sha256:l", {}});
    lock.packages.push_back({"url", *Version::parse("1.0.0"), "", "sha256:u", {"log"}});
    lock.packages.push_back({"web", *Version::parse("2.0.0"), "", "sha256:w", {"url"}});
    DependencyGraph graph = DependencyResolver(source).resolve(app("web = \"^2\"\n"), &lock, true);
    EXPECT_EQ(versionOf(graph, "url"), "1.0.0");
    EXPECT_EQ(versionOf(graph, "log"), "0.1.0");
    // A locked version that fits is asked for directly by its record, without the version list.
    // The three questions are for web, url and log.
    EXPECT_TRUE(source.versionCalls.empty());
    EXPECT_EQ(source.infoCalls.size(), 3u);

    // When the locked version no longer satisfies, the list is asked for.
    source.publish("web", "2.1.0", {{"url", ">=1.2"}});
    graph = DependencyResolver(source).resolve(app("web = \"^2.1\"\n"), &lock, true);
    // web 2.1.0 needs url >=1.2, which the locked 1.0.0 misses, so url moves to 1.5.0. The pin on
    // log still meets * and holds, although 0.2.0 exists.
    EXPECT_EQ(versionOf(graph, "url"), "1.5.0");
    EXPECT_EQ(versionOf(graph, "log"), "0.1.0");
}

TEST(Resolver, ALockedReleaseTheSourceNoLongerHasIsNamedNotReplaced) {
    MemorySource source;
    source.publish("web", "2.0.0", {{"url", "^1"}});
    source.publish("web", "2.1.0", {{"url", "^1"}});
    source.publish("url", "1.5.0");
    Lockfile lock;
    lock.packages.push_back({"url", *Version::parse("1.0.0"), "", "sha256:u", {}});
    lock.packages.push_back({"web", *Version::parse("1.9.0"), "", "sha256:w", {"url"}});
    // The direct dependency web 1.9.0 and, behind web 2.0.0, the transitive url 1.0.0 are gone.
    struct Case {
        std::string constraint;
        std::string gone;
    };
    // The constraint decides which pin is met first: >=1.9 still admits the locked web 1.9.0,
    // while ^2 shuts it out, so web is chosen afresh and the pin on url 1.0.0 is the one that
    // fails.
    for (const Case& c : {Case{"web = \">=1.9\"\n", "web 1.9.0"}, Case{"web = \"^2\"\n", "url 1.0.0"}}) {
        try {
            // Published releases satisfy both constraints, so it is only holding to the lock that
            // makes resolve throw.
            DependencyResolver(source).resolve(app(c.constraint), &lock, true);
            ADD_FAILURE() << c.gone << " was replaced";
        } catch (const VsmException& e) {
            EXPECT_EQ(e.exitCode, vsm::ExitCode::ResolutionFailure);
            EXPECT_EQ(e.message, "vesk.lock pins " + c.gone +
                                     ", which the registry no longer has; 'vsm install' never changes a locked "
                                     "version.");
            EXPECT_EQ(e.help, "Run 'vsm update' to move off " + c.gone + " to a release the registry has.");
        }
        // An update does not hold to the lock.
        DependencyGraph graph = DependencyResolver(source).resolve(app(c.constraint), &lock, false);
        EXPECT_EQ(versionOf(graph, "web"), "2.1.0");
        EXPECT_EQ(versionOf(graph, "url"), "1.5.0");
    }
}

TEST(Resolver, StopsAskingForReleasesThatKeepFailing) {
    const size_t limit = vsm::PackageSourceMemo::MAX_FAILED_RELEASES;
    // Below the limit the search goes on to the release that can be read; at it, it stops.
    for (size_t failing : {limit - 1, limit}) {
        MemorySource source;
        source.publish("big", "1.0.0");
        // Numbering starts at 1.0.1, so every release without a record ranks above the readable
        // 1.0.0 and is tried before it.
        for (size_t i = 1; i <= failing; ++i) source.publish("big", "1.0." + std::to_string(i), {}, false);
        try {
            DependencyGraph graph = DependencyResolver(source).resolve(app("big = \"^1.0\"\n"), nullptr, false);
            // Getting here is right only below the limit, and the catch branch checks the
            // opposite, so neither outcome can pass for the wrong number of failures.
            EXPECT_LT(failing, limit);
            EXPECT_EQ(versionOf(graph, "big"), "1.0.0");
            // One question for each failing release and one for 1.0.0.
            EXPECT_EQ(source.infoCalls.size(), failing + 1);
        } catch (const VsmException& e) {
            EXPECT_EQ(failing, limit);
            EXPECT_EQ(e.exitCode, vsm::ExitCode::RegistryUnavailable);
            // The count 16 and the version 1.0.16 follow from MAX_FAILED_RELEASES, so changing
            // that constant means changing this text too.
            EXPECT_NE(e.message.find("no release record for 16 listed versions of 'big' (1.0.16, 1.0.15,"),
                      std::string::npos)
                << e.message;
            // The search stops before it asks for 1.0.0, although that release has a record.
            EXPECT_EQ(source.infoCalls.size(), limit);
        }
    }
}
