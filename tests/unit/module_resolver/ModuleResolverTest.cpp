/*
 * Checks how a module name turns into a file path, by laying out small folder trees and comparing
 * the resolver's answer with the path of the file just written. An empty string is the answer for
 * a name that is not found. The working folder and the environment variables belong to the whole
 * process, so the fixture sets them anew before each of its tests. Several tests plant competing
 * candidates, which fixes the order of the search as well as its reach.
 */
#include "frontend/modules/ModuleResolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using vesk::ModuleResolver;

namespace {

// A scratch folder used as working folder, with HOME/VESK_HOME/VESK_PATH pointing inside it.
class ResolverTest : public ::testing::Test {
protected:
    fs::path root;
    // Where the process stood before the test, put back by TearDown.
    fs::path savedCwd;

    void SetUp() override {
        char pattern[] = "/tmp/vesk-resolver-XXXXXX";
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array. The result is made canonical because the tests compare whole path
        // strings, and a temporary folder reached through a symbolic link would otherwise be
        // spelled differently.
        root = fs::canonical(mkdtemp(pattern));
        savedCwd = fs::current_path();
        fs::create_directories(root / "work");
        fs::current_path(root / "work");
        setenv("HOME", (root / "home").c_str(), 1);
        // Some tests below set these two variables, so they are cleared here in case an earlier
        // test ran in the same process.
        unsetenv("VESK_HOME");
        unsetenv("VESK_PATH");
    }
    void TearDown() override {
        // Leave the scratch tree before deleting it, or the process would be left standing in a
        // folder that no longer exists.
        fs::current_path(savedCwd);
        fs::remove_all(root);
    }

    // Creates missing parent folders and returns the full path for use as the expected answer. The
    // text defaults to nothing because most tests only need the file to exist.
    fs::path write(const fs::path& relative, const std::string& text = "") {
        fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }
    // An empty dir stands for an import without an importing folder and reaches the resolver as an
    // empty string.
    std::string resolve(const std::string& name, const fs::path& dir) {
        return ModuleResolver::resolveModulePath(name, dir.empty() ? "" : dir.string());
    }
};

TEST(ModuleNameVariations, FollowTheSpellingRules) {
    using V = std::vector<std::string>;
    // The name as written comes first. With no separator to swap, only the two prefixed forms
    // follow.
    EXPECT_EQ(ModuleResolver::getModuleNameVariations("json"), (V{"json", "vesk-json", "vesk_json"}));
    // The swapped spelling comes before the prefixed ones, and the prefix goes on the name as
    // written: vesk_my-lib, not vesk_my_lib.
    EXPECT_EQ(ModuleResolver::getModuleNameVariations("my-lib"), (V{"my-lib", "my_lib", "vesk-my-lib", "vesk_my-lib"}));
    // A name that already has the prefix gets no second one; its last variation is the name with
    // the prefix taken off.
    EXPECT_EQ(ModuleResolver::getModuleNameVariations("vesk-text-utils"),
              (V{"vesk-text-utils", "vesk_text_utils", "text-utils"}));
    EXPECT_EQ(ModuleResolver::getModuleNameVariations("vesk_io"), (V{"vesk_io", "vesk-io", "io"}));
    // Taking the prefix off would leave an empty name, so this one is treated as unprefixed and
    // gets both prefixes in front.
    EXPECT_EQ(ModuleResolver::getModuleNameVariations("vesk-"), (V{"vesk-", "vesk_", "vesk-vesk-", "vesk_vesk-"}));
}

TEST_F(ResolverTest, SiblingFileAndCanonicalIdentity) {
    fs::path file = write("app/util.vesk");
    EXPECT_EQ(resolve("util", root / "app"), file.string());
    // Another spelling of the same file gives the same string.
    EXPECT_EQ(resolve("./util.vesk", root / "app"), file.string());
    EXPECT_EQ(resolve("../app/util", root / "app"), file.string());
    EXPECT_EQ(resolve("nothing", root / "app"), "");
    EXPECT_EQ(resolve("", root / "app"), "");
}

TEST_F(ResolverTest, DirectoryIsNoModuleFile) {
    // The folder's name matches the request exactly, so only a check for a regular file can turn
    // it down.
    fs::create_directories(root / "app" / "lib.vesk");
    fs::create_directories(root / "app" / "tools");
    EXPECT_EQ(resolve("lib.vesk", root / "app"), "");
    EXPECT_EQ(resolve("tools", root / "app"), "");
}

TEST_F(ResolverTest, WorkingFolderWhenNoImportingFolder) {
    // SetUp made work the current folder, which is where a lookup without an importing folder
    // starts.
    fs::path file = write("work/helper.vesk");
    EXPECT_EQ(resolve("helper", ""), file.string());
}

TEST_F(ResolverTest, PackageUnderImportingFolderBySourceName) {
    fs::path entry = write("app/packages/json/src/json.vesk");
    EXPECT_EQ(resolve("json", root / "app"), entry.string());
}

TEST_F(ResolverTest, PackageFolderUnderNameVariations) {
    // The folder is found under a variation, vesk-json, while the file inside it still carries the
    // requested name, json.
    fs::path prefixed = write("app/packages/vesk-json/src/json.vesk");
    EXPECT_EQ(resolve("json", root / "app"), prefixed.string());
    fs::path stripped = write("app/packages/text/lib.vesk");
    EXPECT_EQ(resolve("vesk-text", root / "app"), stripped.string());
    // Here my_lib reaches the folder my-lib through the separator swap, and index.vesk serves as
    // the entry file.
    fs::path dashed = write("app/packages/my-lib/index.vesk");
    EXPECT_EQ(resolve("my_lib", root / "app"), dashed.string());
}

TEST_F(ResolverTest, ManifestEntryWinsAndMissingFilesAreSkipped) {
    // The entry key names a file that does not exist, so the search moves on to main, which is
    // written without spaces around the equals sign. That file must win over src/pkg.vesk, which
    // would be a match without a manifest.
    write("app/packages/pkg/vesk.toml", "name = \"pkg\"\nentry = \"missing.vesk\"\nmain=\"code/start.vesk\"\n");
    fs::path start = write("app/packages/pkg/code/start.vesk");
    write("app/packages/pkg/src/pkg.vesk");
    EXPECT_EQ(resolve("pkg", root / "app"), start.string());
}

TEST_F(ResolverTest, VersionFolderStartsWithDigit) {
    // Only 1.0.0 qualifies: release does not start with a digit, and 9-not-a-folder does but is a
    // plain file.
    fs::path v = write("app/packages/lib/1.0.0/lib.vesk");
    write("app/packages/lib/release/lib.vesk");
    write("app/packages/lib/9-not-a-folder");
    EXPECT_EQ(resolve("lib", root / "app"), v.string());
}

TEST_F(ResolverTest, AnyVeskFileInSourceFolderAsLastResort) {
    // The file name has nothing to do with the package name, so only the fallback can find it, and
    // readme.txt must not be taken for a module.
    fs::path only = write("app/packages/odd/src/whatever.vesk");
    write("app/packages/odd/src/readme.txt");
    EXPECT_EQ(resolve("odd", root / "app"), only.string());
}

TEST_F(ResolverTest, HomeAndSearchPath) {
    fs::path cached = write("home/.vesk/cache/packages/alpha/alpha.vesk");
    EXPECT_EQ(resolve("alpha", root / "app"), cached.string());

    // Once set, VESK_HOME replaces HOME/.vesk instead of adding to it, so the cached alpha is out
    // of reach until a package exists under vh.
    setenv("VESK_HOME", (root / "vh").c_str(), 1);
    EXPECT_EQ(resolve("alpha", root / "app"), "");
    fs::path installed = write("vh/packages/alpha/main.vesk");
    EXPECT_EQ(resolve("alpha", root / "app"), installed.string());

    setenv("VESK_HOME", "", 1); // empty falls back to HOME/.vesk
    EXPECT_EQ(resolve("alpha", root / "app"), cached.string());

    fs::path beta = write("extra/beta/beta.vesk");
    fs::path gamma = write("more/packages/gamma/src/gamma.vesk");
    // The double colon makes an empty entry in the middle, which must not stop the search from
    // reaching the last one. The first entry holds the package folder directly, as extra/beta, and
    // the last holds it inside a packages folder.
    setenv("VESK_PATH", ((root / "extra").string() + "::" + (root / "more").string()).c_str(), 1);
    EXPECT_EQ(resolve("beta", root / "app"), beta.string());
    EXPECT_EQ(resolve("gamma", root / "app"), gamma.string());
}

TEST_F(ResolverTest, PackagesFoldersAreListedOnceInOrder) {
    fs::create_directories(root / "work" / "packages");
    fs::create_directories(root / "packages");
    // The importing folder is also the working folder here, so work/packages is reachable in two
    // ways and must still be listed once. The parent's packages folder follows it.
    auto dirs = ModuleResolver::getPackagesDirectories((root / "work").string());
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], root / "work" / "packages");
    EXPECT_EQ(dirs[1], root / "packages");
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), root / "work" / "packages"), 1);
}

TEST_F(ResolverTest, SlashedNameInsidePackagesFolder) {
    fs::path nested = write("app/packages/lib/util.vesk");
    EXPECT_EQ(resolve("lib/util", root / "app"), nested.string());
}

TEST_F(ResolverTest, FileBesideTheImporterWinsOverEveryPackagesFolder) {
    fs::path own = write("shared/proj/src/utils.vesk");
    fs::path src = root / "shared" / "proj" / "src";
    // Packages of that name where each kind of packages folder is searched.
    const std::vector<fs::path> planted = {
        write("shared/proj/src/packages/utils/utils.vesk"), // the importing folder's own
        write("shared/packages/utils/src/utils.vesk"),      // an ancestor of the importing folder
        write("work/packages/utils/main.vesk"),            // the working folder
        write("home/.vesk/packages/utils/lib.vesk"),        // the home folder
        write("extra/utils/utils.vesk"),                    // a search path entry
    };
    // Makes the last planted package reachable; without this line no search would look in extra.
    setenv("VESK_PATH", (root / "extra").c_str(), 1);
    EXPECT_EQ(resolve("utils", src), own.string());
    // Without the file beside it, the packages are searched in their order.
    fs::remove(own);
    // Each round expects the highest ranked package still present and then removes it, which
    // exposes the next. The order of planted is therefore the precedence being tested.
    for (const fs::path& package : planted) {
        EXPECT_EQ(resolve("utils", src), package.string());
        fs::remove(package);
    }
    // With every candidate gone the name must be unknown, so no earlier answer may be remembered.
    EXPECT_EQ(resolve("utils", src), "");
}

} // namespace
