/*
 * Checks the package archive from its bytes up to whole projects, using real files in temporary
 * folders. Entries are written, read back or extracted, and the raw bytes are compared or altered
 * in between. Most failure cases look at three things: the false result, the error text, and that
 * no partial output is left behind. The last tests cover the path rules that decide which names
 * may be extracted or created.
 */
#include "vsm/tool/Crc32.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PathSecurity.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using vsm::ArchiveEntry;
using vsm::PackageArchive;
using vsm::PathSecurity;

namespace {

// Takes the bytes as they are, so the text may be empty or hold any byte.
ArchiveEntry entry(const std::string& path, const std::string& data) {
    return ArchiveEntry{path, std::vector<uint8_t>(data.begin(), data.end())};
}

// Binary mode keeps line endings unchanged, which the byte offsets and the exact comparisons below
// rely on. A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on file before the
// next line reads them.
void spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

// 0xCBF43926 is the published check value of CRC-32 for the digits 1 to 9. A null pointer is fine
// as long as the length is 0.
TEST(Crc32, KnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(vsm::crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    EXPECT_EQ(vsm::crc32(nullptr, 0), 0u);
}

TEST(PackageArchive, WritesTheExactLayoutAndReadsItBack) {
    TempFolder dir;
    EXPECT_TRUE(PackageArchive::writeEntries(dir / "empty.vsm", {}));
    std::string empty = slurp(dir / "empty.vsm");
    // An archive without entries is just the 22-byte end record: a 4-byte signature and 18 zero
    // bytes for its counts, sizes, offset and comment length.
    EXPECT_EQ(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));

    std::vector<ArchiveEntry> entries = {entry("vesk.toml", "[package]\n"), entry("src\\a.vesk", ""),
                                         entry("src/b/c.vesk", "hello")};
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "a.vsm", entries));
    std::string bytes = slurp(dir / "a.vsm");
    EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    // The fixed part of a local file header is 30 bytes, so the first name starts at offset 30.
    EXPECT_EQ(bytes.substr(30, 9), "vesk.toml");
    // The second entry was given with a backslash; the stored name must use "/" everywhere, in the
    // local header and in the central directory alike.
    EXPECT_NE(bytes.find("src/a.vesk"), std::string::npos);
    EXPECT_EQ(bytes.find("src\\a.vesk"), std::string::npos);

    std::vector<ArchiveEntry> back;
    ASSERT_TRUE(PackageArchive::readEntries(dir / "a.vsm", back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].path, "src/a.vesk");
    // An empty file is a real entry and must survive the round trip with no data, not be dropped.
    EXPECT_TRUE(back[1].data.empty());
    EXPECT_EQ(std::string(back[2].data.begin(), back[2].data.end()), "hello");

    // The same entries must give the same bytes, or the checksum of a package would change from
    // one packing to the next. Nothing that varies between runs, such as the current time, may
    // enter the headers.
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "again.vsm", entries));
    EXPECT_EQ(slurp(dir / "again.vsm"), bytes);
}

TEST(PackageArchive, ReaderRefusesWhatTheWriterNeverMakes) {
    TempFolder dir;
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "good.vsm", {entry("src/a.vesk", "hello world")}));
    const std::string good = slurp(dir / "good.vsm");
    struct Case {
        const char* what;
        size_t offset;
        std::string bytes;  // written over the good archive at offset
        const char* message;
    };
    // Offsets into the first local header: 6 is the flags, 8 the method, 14 the CRC-32, 18 the
    // stored size and 22 the original size. The strings need explicit lengths because they contain
    // zero bytes. "size beyond file" sets both sizes to 65535, so they still agree and the reader
    // gets as far as comparing them with the file's length.
    const Case cases[] = {
        {"encrypted", 6, std::string("\x01\x00", 2), "is encrypted."},
        {"data descriptor", 6, std::string("\x08\x00", 2), "uses a data descriptor"},
        {"deflated", 8, std::string("\x08\x00", 2), "is compressed"},
        {"sizes differ", 18, std::string("\x05\x00\x00\x00", 4), "differing stored and original sizes"},
        {"crc", 14, std::string("\x00\x00\x00\x00", 4), "fails its CRC-32 check"},
        {"size beyond file", 18, std::string("\xff\xff\x00\x00\xff\xff\x00\x00", 8), "Archive is truncated"},
        {"not zip", 0, std::string("GIF8", 4), "Not a package archive"},
    };
    // Each case starts from a fresh copy of the good archive, so exactly one field group is wrong
    // and the message can be tied to it.
    for (const Case& c : cases) {
        std::string bad = good;
        // Replaces as many bytes as it inserts, so everything behind the changed field keeps its
        // offset.
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        spit(dir / "bad.vsm", bad);
        std::vector<ArchiveEntry> out;
        std::string error;
        EXPECT_FALSE(PackageArchive::readEntries(dir / "bad.vsm", out, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // A failed read must not hand over the entries it had collected so far.
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // The cuts fall at different stages: 3 is inside the signature, 20 inside the fixed header and
    // 35 inside the name at 30 to 39. 51 is 30 + 10 + 11, the end of the header, name and data,
    // where the entry is complete but the records that must follow it are gone.
    for (size_t cut : {size_t(3), size_t(20), size_t(35), size_t(45), size_t(51)}) {
        spit(dir / "cut.vsm", good.substr(0, cut));
        std::vector<ArchiveEntry> out;
        std::string error;
        EXPECT_FALSE(PackageArchive::readEntries(dir / "cut.vsm", out, &error)) << cut;
        EXPECT_NE(error.find("truncated"), std::string::npos) << cut << ": " << error;
    }
    std::string error;
    std::vector<ArchiveEntry> out;
    EXPECT_FALSE(PackageArchive::readEntries(dir / "missing.vsm", out, &error));
    // A file that cannot be opened has its own message, so a wrong path is not mistaken for a
    // damaged archive.
    EXPECT_EQ(error, "Could not open archive: " + (dir / "missing.vsm").string());
}

TEST(PackageArchive, RefusesMoreEntriesThanTheFormatHolds) {
    TempFolder dir;
    // The format counts entries in 16 bits, so 65535 is the largest number it can hold and one
    // more would wrap round to 0.
    std::vector<ArchiveEntry> entries(PackageArchive::MAX_ENTRIES + 1, entry("src/x", ""));
    std::string error;
    EXPECT_FALSE(PackageArchive::writeEntries(dir / "many.vsm", entries, &error));
    EXPECT_EQ(error, "Too many files for one package archive: 65536 (at most 65535)");
    // The refusal must leave no file, since a half-written archive could be taken for a finished
    // one.
    EXPECT_FALSE(fs::exists(dir / "many.vsm"));
}

TEST(PackageArchive, ExtractsWholeOrNotAtAll) {
    TempFolder dir;
    // "src/" with no data stands for a folder and must not become a file, or src/deep/a.vesk could
    // not be placed below it. "./b" lands directly in the target.
    ASSERT_TRUE(PackageArchive::writeEntries(
        dir / "ok.vsm", {entry("vesk.toml", "x"), entry("src/", ""), entry("src/deep/a.vesk", "a"), entry("./b", "b")}));
    ASSERT_TRUE(PackageArchive::extractArchive(dir / "ok.vsm", dir / "pkg"));
    EXPECT_EQ(slurp(dir / "pkg/src/deep/a.vesk"), "a");
    EXPECT_EQ(slurp(dir / "pkg/b"), "b");
    EXPECT_TRUE(fs::is_directory(dir / "pkg/src"));

    // The target sits one folder down, so an entry that climbed out would land beside it, in
    // this test's own folder, whatever the machine's temporary folder already holds.
    fs::create_directories(dir / "inner");
    // Covers climbing at once, climbing after going down, absolute paths with either slash, a
    // drive prefix and an empty name. "a/../../x" goes down one level and up two, so it ends one
    // level above the target.
    const char* hostile[] = {"../x", "a/../../x", "/abs", "\\abs", "C:x", ""};
    for (const char* name : hostile) {
        // The harmless entry comes first on purpose: an extraction that wrote files before
        // checking the later names would leave fine.txt behind, and the target would exist.
        ASSERT_TRUE(PackageArchive::writeEntries(dir / "evil.vsm", {entry("fine.txt", "ok"), entry(name, "bad")}));
        std::string error;
        EXPECT_FALSE(PackageArchive::extractArchive(dir / "evil.vsm", dir / "inner/target", &error)) << name;
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '\\', '/');  // the writer stores "/" for backslashes
        EXPECT_EQ(error, "Path traversal security violation in archive entry: " + stored);
        EXPECT_FALSE(fs::exists(dir / "inner/target")) << name;
        // From inner/target, one step up is inner/x; the check on x in the outer folder catches a
        // climb of two steps.
        EXPECT_FALSE(fs::exists(dir / "inner/x")) << name;
        EXPECT_FALSE(fs::exists(dir / "x")) << name;
    }
    // An entry that collides with a folder fails; the half-made folder is gone.
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "clash.vsm", {entry("a/b", "1"), entry("a", "2")}));
    std::string error;
    // "a/b" makes a folder named a, so the file "a" cannot be written. Both names pass the path
    // rules, so this failure comes only while writing.
    EXPECT_FALSE(PackageArchive::extractArchive(dir / "clash.vsm", dir / "clash", &error));
    EXPECT_NE(error.find("Failed to write extracted file: "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "clash"));
    // Files are staged in a folder with ".clash.unpack" in its name, beside the target; a failed
    // extraction has to remove that one too.
    for (const auto& child : fs::directory_iterator(dir.path))
        EXPECT_EQ(child.path().filename().string().find(".clash.unpack"), std::string::npos);

    // Nothing to extract creates nothing.
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "none.vsm", {}));
    // An empty archive counts as success, so a true result does not promise that the target
    // exists.
    EXPECT_TRUE(PackageArchive::extractArchive(dir / "none.vsm", dir / "none"));
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// The target is replaced whole by a folder filled afresh, so a link inside it
// (to a folder outside, or one put in place of the package's own folder) is
// never written through: it is replaced by the real folder.
TEST(PackageArchive, SymbolicLinksInsideTheTargetCannotLeadOut) {
    TempFolder dir;
    fs::create_directories(dir / "target");
    fs::create_directories(dir / "outside");
    // Writing link/x straight into the existing target would follow this link and put the file in
    // the outside folder.
    fs::create_directory_symlink(dir / "outside", dir / "target/link");
    ASSERT_TRUE(PackageArchive::writeEntries(dir / "a.vsm", {entry("link/x", "packed")}));
    std::string error;
    EXPECT_TRUE(PackageArchive::extractArchive(dir / "a.vsm", dir / "target", &error)) << error;
    EXPECT_FALSE(fs::exists(dir / "outside/x"));
    // symlink_status looks at the entry itself. Plain status would follow a link and report a
    // directory even if the link were still there.
    EXPECT_EQ(fs::symlink_status(dir / "target/link").type(), fs::file_type::directory);
    EXPECT_EQ(slurp(dir / "target/link/x"), "packed");
}

TEST(PackageArchive, PacksAProject) {
    TempFolder dir;
    fs::path project = dir / "app";
    dir.write("app/vesk.toml", "[package]\nname = \"app\"\n");
    dir.write("app/README.md", "readme");
    dir.write("app/LICENSE", "mit");
    dir.write("app/src/main.vesk", "main");
    dir.write("app/src/b/.hidden", "h");
    dir.write("app/src/a/x.vesk", "x");
    dir.write("app/notes.txt", "not packed");
    dir.write("app/packages/dep/x", "not packed");
    dir.write("secret.txt", "outside");
    // This link leads to a file outside the project and must be left out, while alias.vesk points
    // to a file inside it and is packed under its own name.
    fs::create_symlink(dir / "secret.txt", project / "src/leak.vesk");
    fs::create_symlink(project / "src/main.vesk", project / "src/alias.vesk");

    std::string checksum;
    std::vector<std::string> names;
    // The folder "out" is not created here, so createArchive has to make the parent folder of the
    // archive itself.
    ASSERT_TRUE(PackageArchive::createArchive(project, dir / "out/app.vsm", &checksum, &names));
    // The manifest, README and LICENSE come first, then the files under src sorted by path, not in
    // the order the file system lists them. Hidden files under src are packed; notes.txt and
    // packages are not.
    EXPECT_EQ(names, (std::vector<std::string>{"vesk.toml", "README.md", "LICENSE", "src/a/x.vesk",
                                               "src/alias.vesk", "src/b/.hidden", "src/main.vesk"}));
    EXPECT_EQ(checksum.substr(0, 7), "sha256:");
    // 7 characters for "sha256:" and 64 hex digits for the 32-byte digest.
    EXPECT_EQ(checksum.size(), 71u);
    std::string first = slurp(dir / "out/app.vsm");
    // Packs over the existing archive and without the optional outputs; the bytes must come out
    // the same as before.
    ASSERT_TRUE(PackageArchive::createArchive(project, dir / "out/app.vsm"));
    EXPECT_EQ(slurp(dir / "out/app.vsm"), first);

    std::string error;
    dir.write("bare/vesk.toml", "x");
    dir.write("bare/README.md", "x");
    // An empty folder is not a source file, so having src is not enough to pack.
    fs::create_directories(dir / "bare/src/empty");
    EXPECT_FALSE(PackageArchive::createArchive(dir / "bare", dir / "bare.vsm", nullptr, nullptr, &error));
    EXPECT_EQ(error, "Project contains no source files under src/.");
    EXPECT_FALSE(fs::exists(dir / "bare.vsm"));
    EXPECT_FALSE(PackageArchive::createArchive(dir / "nothing", dir / "n.vsm", nullptr, nullptr, &error));
    EXPECT_EQ(error, "Project missing vesk.toml manifest.");
}

TEST(PathSecurity, Rules) {
    // What counts is whether the path ever climbs above its start: "a/../b" goes down one level
    // and back, which is allowed. "..." is an ordinary name, not a step up.
    for (const char* safe : {"a", "a/../b", "./a", "a//b", "...", ".hidden/x"})
        EXPECT_TRUE(PathSecurity::isSafeRelativePath(safe)) << safe;
    // The backslash is treated as a separator and "C:" as a drive on every platform, since an
    // archive may be unpacked on a different system from the one that packed it.
    for (const char* unsafe : {"", "..", "../x", "a/../../x", "/x", "\\x", "C:x", "a\\..\\..\\x"})
        EXPECT_FALSE(PathSecurity::isSafeRelativePath(unsafe)) << unsafe;
    TempFolder dir;
    fs::create_directories(dir / "base");
    EXPECT_TRUE(PathSecurity::isPathWithin(dir / "base", dir / "base"));
    EXPECT_TRUE(PathSecurity::isPathWithin(dir / "base/a/b", dir / "base"));
    // base2 begins with the same letters as base, so comparing the paths as plain text would
    // wrongly accept it. The comparison has to go by whole path parts.
    EXPECT_FALSE(PathSecurity::isPathWithin(dir / "base2/a", dir / "base"));
    EXPECT_FALSE(PathSecurity::isPathWithin(dir / "base/a/../../x", dir / "base"));
    // Leading separators and "." are dropped and "b/.." cancels out, which leaves a/c. In the next
    // case ".." has nothing to cancel and stays, so a sanitized path can still lead upwards.
    EXPECT_EQ(PathSecurity::sanitizeRelativePath("//\\a/./b/../c").generic_string(), "a/c");
    EXPECT_EQ(PathSecurity::sanitizeRelativePath("../a").generic_string(), "../a");
    for (const char* plain : {"json-utils", "1.4.0", "a..b"}) EXPECT_TRUE(PathSecurity::isPlainComponent(plain));
    // The last name needs its length given, because otherwise the string would end at the zero
    // byte and become the acceptable name "a".
    for (const std::string& bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("a\\b"), std::string("a\0b", 3)})
        EXPECT_FALSE(PathSecurity::isPlainComponent(bad));
}

// A name is made only when each part fits a file name and the whole fits a
// path; the edges themselves are made.
TEST(PathSecurity, WhatCannotBeMadeIsNamedAtTheEdges) {
    std::string part(200, 'a');
    std::string nested;
    // 20 parts of 200 letters and a slash make 4020 bytes, so the last part of "fits" is 72 bytes.
    // Each part stays well below 255, which leaves the total length as the one limit under test.
    for (int i = 0; i < 20; ++i) nested += part + "/";
    // "/t" + "/" + name: a name of 4092 bytes makes a path of 4095 bytes.
    std::string fits = nested + std::string(4092 - nested.size(), 'b');
    std::string over = fits + "b";
    EXPECT_EQ(PathSecurity::whyNotCreatable("/t", fits), "");
    // The 21 levels are the 20 folders and the final name.
    EXPECT_EQ(PathSecurity::whyNotCreatable("/t", over),
              "it lies 21 levels deep, and its path would be 4096 bytes long, more than the 4095 bytes a path may hold");
    EXPECT_EQ(PathSecurity::whyNotCreatable("/t", "src/" + std::string(255, 'n')), "");
    // The long part is a folder in the middle, which shows that every part is measured and not
    // just the last one.
    EXPECT_EQ(PathSecurity::whyNotCreatable("/t", "src/" + std::string(256, 'n') + "/x"),
              "a part of its name is 256 bytes long, more than the 255 bytes a file name may hold");
}
