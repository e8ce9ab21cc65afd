/*
 * Checks how manifest text becomes a `Manifest`: known keys, defaults, warnings for unknown keys,
 * workspaces and the exact error for each refused text. Most tests go through two helpers, `read`
 * for text that must parse and `errorOf` for text that must not. The remaining tests work on the
 * model itself: the rules for package names, adding and removing dependencies, and copying and
 * moving a `DependencySpec`.
 */
#include "vsm/model/Manifest.h"

#include <gtest/gtest.h>

using vsm::DependencyKind;
using vsm::Manifest;

namespace {

// Returns an empty manifest when parsing fails, so the caller's checks fail instead of
// dereferencing nothing. The ASSERT macros cannot be used here, as they need a function that
// returns void.
Manifest read(const std::string& text) {
    std::string error;
    auto manifest = Manifest::fromString(text, &error);
    EXPECT_TRUE(manifest) << error;
    return manifest ? *manifest : Manifest();
}

// If the text parses after all, the returned error does not match the message the caller expects,
// so both checks point at the case.
std::string errorOf(const std::string& text) {
    std::string error;
    EXPECT_FALSE(Manifest::fromString(text, &error)) << text;
    return error;
}

}  // namespace

TEST(Manifest, ReadsEveryKnownKey) {
    Manifest m = read(R"(
[package]
name = "app"
version = "1.2.3-beta"
edition = "2"
description = "An app"
authors = ["Ann", "Bob"]
license = "Apache-2.0"
repository = "https://example.org/app"
homepage = "https://app.example.org"
readme = "DOCS.md"
keywords = ["cli"]
categories = ["tools", "dev"]

[dependencies]
web = "^2.1"
local = { path = "../local", git = "https://x/y.git" }
repo = { git = "https://x/repo.git", branch = "main", tag = "v1", rev = "abc", version = "1.0" }
plain = { branch = "ignored" }
loose = { path = "../loose" }
"dotted.name".version = "^3"

[dev-dependencies]
check = "~0.3"

[build-dependencies]
gen = "*"

[build]
entry = "src/app.vesk"

[build.release]
optimize = true
)");
    EXPECT_EQ(m.package.name, "app");
    EXPECT_EQ(m.package.version.toString(), "1.2.3-beta");
    EXPECT_EQ(m.package.edition, "2");
    EXPECT_EQ(m.package.authors, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(m.package.license, "Apache-2.0");
    EXPECT_EQ(m.package.readme, "DOCS.md");
    EXPECT_EQ(m.package.categories.size(), 2u);
    // Six entries, since a quoted key is one name: "dotted.name".version sets the version of the
    // dependency `dotted.name` and does not open a table called dotted.
    ASSERT_EQ(m.dependencies.size(), 6u);
    // A table without a version accepts any version, written as *.
    EXPECT_EQ(m.dependencies.at("loose").constraint.toString(), "*");
    EXPECT_EQ(m.dependencies.at("dotted.name").constraint.toString(), "^3");
    EXPECT_EQ(m.dependencies.at("web").constraint.toString(), "^2.1");
    const auto& local = m.dependencies.at("local");
    // The entry gives both a path and a git address. The path wins, and the address is dropped
    // rather than kept beside it.
    EXPECT_EQ(local.kind, DependencyKind::Path);
    EXPECT_EQ(local.path, "../local");
    EXPECT_TRUE(local.git.empty());
    const auto& repo = m.dependencies.at("repo");
    EXPECT_EQ(repo.kind, DependencyKind::Git);
    // Branch, tag and revision are all kept when given together; joining them checks the three in
    // one line.
    EXPECT_EQ(repo.branch + repo.tag + repo.rev, "mainv1abc");
    EXPECT_EQ(repo.constraint.toString(), "1.0");
    // A branch without a git address does not make a git dependency. The entry stays a registry
    // one with the constraint *.
    EXPECT_EQ(m.dependencies.at("plain").kind, DependencyKind::Registry);
    EXPECT_EQ(m.dependencies.at("plain").constraint.toString(), "*");
    EXPECT_EQ(m.devDependencies.count("check"), 1u);
    EXPECT_EQ(m.buildDependencies.count("gen"), 1u);
    EXPECT_EQ(m.entry, "src/app.vesk");
    EXPECT_TRUE(m.optimize);
    EXPECT_FALSE(m.isWorkspace);
}

TEST(Manifest, DefaultsForMissingKeys) {
    // The empty build tables show that a table which is present but lacks its keys gets the same
    // defaults as a missing one, and without a warning.
    Manifest m = read("[package]\nname = \"app\"\n[build]\n[build.release]\n");
    EXPECT_EQ(m.package.version.toString(), "0.1.0");
    EXPECT_EQ(m.package.license, "MIT");
    EXPECT_EQ(m.package.readme, "README.md");
    EXPECT_EQ(m.entry, "src/main.vesk");
    EXPECT_FALSE(m.optimize);
    EXPECT_TRUE(m.warnings.empty());
}

TEST(Manifest, ReadsTomlAsWritten) {
    // Literal strings, dotted keys, quoted keys and sub-tables mean what TOML says.
    Manifest m = read("[package]\nname = 'app'\n\n[dependencies]\nutil.version = \"^1\"\n"
                      "\"quoted\" = '>=2'\n[dependencies.sub]\nversion = \"~3\"\n");
    EXPECT_EQ(m.package.name, "app");
    // Three spellings, three dependencies: a dotted key, a quoted key with a literal string, and a
    // sub-table. `util.version` counts as the version of `util`, not as an entry of its own.
    ASSERT_EQ(m.dependencies.size(), 3u);
    EXPECT_EQ(m.dependencies.at("util").constraint.toString(), "^1");
    EXPECT_EQ(m.dependencies.at("quoted").constraint.toString(), ">=2");
    EXPECT_EQ(m.dependencies.at("sub").constraint.toString(), "~3");
}

TEST(Manifest, WarnsOncePerUnknownTableOrKey) {
    Manifest m = read("[package]\nname = \"app\"\nmain = \"src/m.vesk\"\ncolour = \"red\"\n"
                      "[dependencis]\nutil = \"^1\"\n[dependencies]\nweb = { version = \"^2\", features = [] }\n"
                      "[build]\nflags = 1\n");
    // The order is fixed too: keys of [package], of the dependencies and of [build] come first,
    // then unknown tables, although [dependencis] stands before [dependencies] in the text. The
    // unknown table gets one warning, and the key inside it none.
    EXPECT_EQ(m.warnings, (std::vector<std::string>{
                              "unknown key 'colour' in [package] of vesk.toml is ignored",
                              "unknown key 'features' in the dependency 'web' in [dependencies] of vesk.toml is ignored",
                              "unknown key 'flags' in [build] of vesk.toml is ignored",
                              "unknown table [dependencis] in vesk.toml is ignored",
                          }));
    // What vesk itself reads is known, and kept for writing back.
    EXPECT_EQ(m.extraPackage.at("main").asString(), "src/m.vesk");
}

TEST(Manifest, Workspaces) {
    Manifest ws = read("[workspace]\nmembers = [\"a\", 1, \"b\"]\n");
    EXPECT_TRUE(ws.isWorkspace);
    // A member that is no text is skipped here, whereas a number among the authors of a package
    // fails the manifest.
    EXPECT_EQ(ws.workspaceMembers, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ws.package.name.empty());
    // The key alone marks a workspace, whatever its value; without a table there are simply no
    // members.
    Manifest odd = read("workspace = 3\n");
    EXPECT_TRUE(odd.isWorkspace);
    EXPECT_TRUE(odd.workspaceMembers.empty());
}

TEST(Manifest, ReportsWhatMakesItUnreadable) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Errors of the TOML syntax carry a line and column: in "name = x" the x is at column 8.
    // Errors of meaning name the key and table instead. The name is checked before the version, so
    // the case with "App" and "bad" reports the name. A package version needs its full form, so
    // "1.0" is refused here though it is a valid constraint. One unreadable alternative between
    // the || signs fails the whole constraint.
    const Case cases[] = {
        {"", "Manifest must contain either [package] or [workspace] section."},
        {"package = 3\n", "The [package] section must be a table."},
        {"[package]\nversion = \"1.0.0\"\n", "Invalid package name '': package name cannot be empty"},
        {"[package]\nname = \"app\"\nversion = \"1.0\"\n", "Invalid package version '1.0'."},
        {"[package]\nname = \"App\"\nversion = \"bad\"\n", "Invalid package name 'App': package name should be lowercase"},
        {"[package]\nname = x\n", "Line 2, column 8: 'x' is not a value (for the key 'name')"},
        {"[package]\nname = \"a\"\nname = \"b\"\n", "Line 3, column 1: duplicate key 'name'"},
        // A known key of another kind is refused, never read as its default.
        {"[package]\nname = \"app\"\nversion = 1\n", "The key 'version' in [package] must be a text, not an integer."},
        {"[package]\nname = \"app\"\nlicense = 5\n", "The key 'license' in [package] must be a text, not an integer."},
        {"[package]\nname = \"app\"\nauthors = [\"Ann\", 3]\n",
         "The key 'authors' in [package] must be an array of texts."},
        {"[package]\nname = \"app\"\n[build.release]\noptimize = \"yes\"\n",
         "The key 'optimize' in [build.release] must be true or false, not a text."},
        {"build = 3\n[package]\nname = \"app\"\n", "[build] must be a table, not an integer."},
        {"dependencies = \"x\"\n[package]\nname = \"app\"\n", "[dependencies] must be a table, not a text."},
        // A dependency is a version text or a table of texts; nothing else is dropped unseen.
        {"[package]\nname = \"app\"\n[dependencies]\nutil = 5\n",
         "The dependency 'util' in [dependencies] must be a version text or a table, not an integer."},
        {"[package]\nname = \"app\"\n[dependencies]\nflag = true\n",
         "The dependency 'flag' in [dependencies] must be a version text or a table, not a boolean."},
        {"[package]\nname = \"app\"\n[dependencies]\nlist = [\"^1\"]\n",
         "The dependency 'list' in [dependencies] must be a version text or a table, not an array."},
        {"[package]\nname = \"app\"\n[dependencies]\nloose = { version = 2 }\n",
         "The key 'version' of the dependency 'loose' in [dependencies] must be a text, not an integer."},
        // A constraint that does not read fails the manifest instead of dropping the dependency.
        {"[package]\nname = \"app\"\n[dependencies]\ngood = \"^1.0.0 || >=2 <1 || nonsense\"\n",
         "Invalid version constraint '^1.0.0 || >=2 <1 || nonsense' for dependency 'good' in [dependencies]."},
        {"[package]\nname = \"app\"\n[dev-dependencies]\nt = { version = \"^x\" }\n",
         "Invalid version constraint '^x' for dependency 't' in [dev-dependencies]."},
        {"[package]\nname = \"app\"\n[build-dependencies]\ng = { path = \"../g\", version = \"latest\" }\n",
         "Invalid version constraint 'latest' for dependency 'g' in [build-dependencies]."},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
    std::string error;
    // A file that cannot be opened is reported through the same error text, with its path.
    EXPECT_FALSE(Manifest::fromFile("/nonexistent/vesk.toml", &error));
    EXPECT_EQ(error, "Could not open manifest file: /nonexistent/vesk.toml");
}

TEST(Manifest, PackageNameRules) {
    struct Case {
        std::string name;
        const char* reason;  // null: valid
    };
    // The length limit includes 64. Past the first letter, the first offending character decides
    // the reason: "aB.c" meets the capital first, "a.B" the dot. "Main" is refused for its
    // capital, not as the reserved name `main`. The last name fails because its accented letter
    // consists of two bytes outside ASCII.
    const Case cases[] = {
        {"app", nullptr},
        {"a-b_c9", nullptr},
        {std::string(64, 'a'), nullptr},
        {"", "package name cannot be empty"},
        {std::string(65, 'a'), "package name exceeds maximum length of 64 characters"},
        {"1app", "package name must start with an ASCII letter"},
        {"-app", "package name must start with an ASCII letter"},
        {"_app", "package name must start with an ASCII letter"},
        {"vsm", "package name 'vsm' is a reserved identifier"},
        {"main", "package name 'main' is a reserved identifier"},
        {"function", "package name 'function' is a reserved identifier"},
        {"Main", "package name should be lowercase"},
        {"aB.c", "package name should be lowercase"},
        {"a.B", "package name may only contain alphanumeric characters, hyphens, and underscores"},
        {"a b", "package name may only contain alphanumeric characters, hyphens, and underscores"},
        {"caf\xC3\xA9", "package name may only contain alphanumeric characters, hyphens, and underscores"},
    };
    for (const Case& c : cases) {
        // A marker that shows a valid name leaves the reason as it was.
        std::string reason = "untouched";
        EXPECT_EQ(Manifest::isValidPackageName(c.name, &reason), c.reason == nullptr) << c.name;
        EXPECT_EQ(reason, c.reason ? c.reason : "untouched") << c.name;
    }
}

TEST(Manifest, AddAndRemoveDependencies) {
    Manifest m = read("[package]\nname = \"app\"\n[dependencies]\na = \"1\"\n[dev-dependencies]\nt = \"1\"\n");
    vsm::DependencySpec spec;
    spec.name = "a";
    spec.constraint = *vsm::Constraint::parse("^2");
    // Adding a name that is already there replaces its entry, so the constraint changes from 1 to
    // ^2.
    m.addDependency(spec);
    EXPECT_EQ(m.dependencies.at("a").constraint.toString(), "^2");
    // `removeDependency` looks in [dependencies] alone. `t` is a development dependency, so the
    // call returns false and the entry stays.
    EXPECT_FALSE(m.removeDependency("t"));
    EXPECT_EQ(m.devDependencies.size(), 1u);
    EXPECT_TRUE(m.removeDependency("a"));
    EXPECT_TRUE(m.dependencies.empty());
}

TEST(DependencySpec, CopiesAreIndependentAndMovesEmptyTheSource) {
    vsm::DependencySpec spec = *vsm::DependencySpec::parse("x", vsm::TomlValue("^1.2"));
    vsm::DependencySpec copy = spec;
    // Emptying the copy's list must not reach the original, which keeps the one comparator that
    // ^1.2 gives.
    copy.constraint.comparators.clear();
    EXPECT_EQ(spec.constraint.comparators.size(), 1u);
    // Set before the move so that the check at the end can tell a kept kind from one that was
    // reset.
    spec.kind = DependencyKind::Git;
    vsm::DependencySpec moved = std::move(spec);
    // The standard leaves a moved-from string valid but with unspecified content; this type is
    // held to more, an empty name and no comparators. The kind is a plain value and keeps its
    // setting.
    EXPECT_TRUE(spec.name.empty());
    EXPECT_TRUE(spec.constraint.comparators.empty());
    EXPECT_EQ(spec.kind, DependencyKind::Git);
    EXPECT_EQ(moved.name, "x");
}
