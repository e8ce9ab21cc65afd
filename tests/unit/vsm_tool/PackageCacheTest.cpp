/*
 * Checks the package cache: archives go in through storeArchive with a checksum and come out
 * through unpackTo, which can verify them again. The cache is one shared instance, so the fixture
 * gives each test its own root through VESK_HOME. Failures are told apart by exit code: 7 for a
 * checksum that is wrong or absent, 1 for a name or version that cannot be used as a folder name.
 * The final test covers how checksums are written and compared.
 */
#include "vsm/model/VsmException.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/Sha256.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using vsm::PackageCache;
using vsm::Version;
using vsm::VsmException;

namespace {

// Two separate folders keep the cache's own contents (home) apart from source archives and
// unpacked output (work), so a test can check that the cache folder was never created.
class PackageCacheTest : public testing::Test {
protected:
    // The root is looked up from the environment on use, not fixed when the instance is made. That
    // is what lets one shared cache serve a different folder in each test.
    void SetUp() override { setenv("VESK_HOME", home.path.c_str(), 1); }
    void TearDown() override { unsetenv("VESK_HOME"); }

    // A valid archive holding one file, and its checksum.
    std::string makeArchive(const std::string& name) {
        vsm::ArchiveEntry entry{"src/main.vesk", {'o', 'k'}};
        EXPECT_TRUE(vsm::PackageArchive::writeEntries(work / name, {entry}));
        return PackageCache::checksumOf(work / name);
    }

    TempFolder home;
    TempFolder work;
    PackageCache& cache = PackageCache::instance();
    Version version{1, 4, 0};
};

// Turns a thrown VsmException into its exit code. 0 means that nothing was thrown, whatever the
// action returned; other exceptions pass through and fail the test.
int exitOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VsmException& e) {
        return static_cast<int>(e.exitCode);
    }
    return 0;
}

}  // namespace

TEST_F(PackageCacheTest, RootFolderChoice) {
    EXPECT_EQ(cache.getRootDir(), home.path);
    EXPECT_EQ(cache.getPackageArchivePath("json-utils", version),
              home.path / "cache/packages/json-utils/1.4.0/json-utils-1.4.0.vsm");
    // An empty VESK_HOME counts as not set, so the root falls back to .vesk in the folder named by
    // HOME.
    setenv("VESK_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(cache.getRootDir(), fs::path("/home/someone/.vesk"));
}

TEST_F(PackageCacheTest, StoresOnlyVerifiedArchives) {
    std::string checksum = makeArchive("a.vsm");
    // Drops the 7 characters of "sha256:"; a bare digest must be accepted as well.
    std::string bare = checksum.substr(7);
    EXPECT_TRUE(cache.storeArchive("json-utils", version, work / "a.vsm", checksum));
    // Storing the same version again succeeds and replaces or keeps the one entry, so the list
    // below still has a single item.
    EXPECT_TRUE(cache.storeArchive("json-utils", version, work / "a.vsm", bare));
    EXPECT_TRUE(cache.isCached("json-utils", version));
    EXPECT_EQ(cache.listCached().size(), 1u);

    // The digest in upper case is the same digest.
    std::string upper = bare;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    EXPECT_TRUE(cache.storeArchive("upper", version, work / "a.vsm", "SHA256:" + upper));
    std::string other = bare;
    // Changes one hex digit to another, so the checksum stays well formed and can fail only by its
    // value.
    other[0] = other[0] == '0' ? '1' : '0';
    try {
        cache.storeArchive("other", version, work / "a.vsm", "sha256:" + other);
        FAIL();
    } catch (const VsmException& e) {
        EXPECT_EQ(e.code, vsm::ErrorCode::ChecksumMismatch);
        EXPECT_EQ(static_cast<int>(e.exitCode), 7);
        EXPECT_EQ(e.message, "Checksum verification failed for package 'other 1.4.0'.\nExpected: sha256:" + other +
                                 "\nActual:   " + checksum);
        EXPECT_EQ(e.help, "The downloaded package may be corrupted or compromised.");
    }
    EXPECT_FALSE(cache.isCached("other", version));
    // Not even the package's folder may remain, so the check has to come before any folder is
    // made.
    EXPECT_FALSE(fs::exists(cache.getPackagesDir() / "other"));
    // Without a checksum nothing is stored.
    EXPECT_EQ(exitOf([&] { cache.storeArchive("nosum", version, work / "a.vsm", ""); }), 7);
    EXPECT_FALSE(cache.isCached("nosum", version));
    // A source that cannot be read never matches.
    try {
        cache.storeArchive("gone", version, work / "missing.vsm", checksum);
        FAIL();
    } catch (const VsmException& e) {
        // The 18 characters are the line break, "Actual:", three spaces and "sha256:". The message
        // ending there shows that the digest of an unreadable file is empty.
        EXPECT_EQ(e.message.substr(e.message.size() - 18), "\nActual:   sha256:");
    }
}

TEST_F(PackageCacheTest, RefusesNamesThatAreNotPlainComponents) {
    std::string checksum = makeArchive("a.vsm");
    for (const std::string& name : {std::string(".."), std::string("a/b"), std::string("")}) {
        // Asking about an unusable name is answered with false, while storing or unpacking under
        // it throws. With "..", the path would leave the packages folder.
        EXPECT_FALSE(cache.isCached(name, version));
        EXPECT_EQ(exitOf([&] { cache.storeArchive(name, version, work / "a.vsm", checksum); }), 1) << name;
        EXPECT_EQ(exitOf([&] { cache.unpackTo(name, version, work / "x"); }), 1) << name;
    }
    // The version becomes a folder name too, so a slash inside it is refused in the same way as
    // one in the package name.
    Version slashy(1, 0, 0, {"a/b"});
    EXPECT_EQ(exitOf([&] { cache.storeArchive("ok", slashy, work / "a.vsm", checksum); }), 1);
    EXPECT_FALSE(fs::exists(cache.getPackagesDir()));
}

TEST_F(PackageCacheTest, UnpacksVerifiedArchives) {
    std::string checksum = makeArchive("a.vsm");
    // A package that is not cached is a normal outcome reported by false, not an exception, and
    // the target is left alone.
    EXPECT_FALSE(cache.unpackTo("pkg", version, work / "not-cached"));
    EXPECT_FALSE(fs::exists(work / "not-cached"));
    ASSERT_TRUE(cache.storeArchive("pkg", version, work / "a.vsm", checksum));
    EXPECT_TRUE(cache.unpackTo("pkg", version, work / "packages/pkg", checksum));
    EXPECT_TRUE(fs::exists(work / "packages/pkg/src/main.vesk"));

    // A cached archive changed after it was stored is caught before unpacking.
    std::ofstream(cache.getPackageArchivePath("pkg", version), std::ios::app) << "tampered";
    EXPECT_EQ(exitOf([&] { cache.unpackTo("pkg", version, work / "packages/again", checksum); }), 7);
    EXPECT_FALSE(fs::exists(work / "packages/again"));
}

TEST_F(PackageCacheTest, ListsAndCleans) {
    // Of these folders only a/1.0.0 and b/2.0.0-rc.1 are listed: "latest" is no version and
    // "stray" is a file, not a package folder. Listing goes by folder names, as no archive lies in
    // them.
    fs::create_directories(cache.getPackagesDir() / "a/1.0.0");
    fs::create_directories(cache.getPackagesDir() / "a/latest");
    fs::create_directories(cache.getPackagesDir() / "b/2.0.0-rc.1");
    work.write("file", "x");
    fs::copy_file(work / "file", cache.getPackagesDir() / "stray");
    auto listed = cache.listCached();
    EXPECT_EQ(listed.size(), 2u);
    std::ofstream(home / "credentials.json") << "{}";
    cache.clean();
    // The second call finds nothing to remove and must not fail.
    cache.clean();
    EXPECT_TRUE(cache.listCached().empty());
    // Cleaning is limited to cached packages; other files in the same root, such as the saved
    // login, have to survive it.
    EXPECT_TRUE(fs::exists(home / "credentials.json"));
}

// A digest is the same whatever the case of its letters or prefix; the prefix is never doubled.
TEST(Checksums, CompareWithoutCaseAndWithOnePrefix) {
    const std::string hex = "ab12cd";
    for (const std::string& written : {std::string("sha256:ab12cd"), std::string("SHA256:AB12CD"),
                                       std::string("Sha256:aB12Cd"), std::string("AB12CD"), std::string("ab12cd")}) {
        EXPECT_EQ(PackageCache::canonicalChecksum(written), "sha256:" + hex) << written;
        EXPECT_TRUE(PackageCache::checksumMatches("sha256:ab12cd", written)) << written;
        EXPECT_TRUE(PackageCache::checksumMatches(written, "SHA256:AB12CD")) << written;
    }
    // One wrong digit, one digit too few, another algorithm and an empty text. A shortened digest
    // must not pass as a match on its beginning.
    for (const std::string& other : {std::string("sha256:ab12ce"), std::string("sha256:ab12c"),
                                     std::string("sha512:ab12cd"), std::string("")})
        EXPECT_FALSE(PackageCache::checksumMatches("sha256:ab12cd", other)) << other;
    // An empty checksum stays empty and does not become a bare "sha256:", so callers can still
    // tell that none was given.
    EXPECT_EQ(PackageCache::canonicalChecksum(""), "");
}
