/*
 * Checks how a Manifest turns into vesk.toml text and back, and how saving it treats the file on
 * disk. The text tests build a model by hand or parse one with fromString, then compare the
 * toString output exactly or feed it through the parser again, so a changed layout or a lost key
 * shows up as a differing string. The disk tests each work in a temporary folder of their own and
 * check that a save leaves either the complete new text or the old file, with no extra entries
 * beside it.
 */
#include "vsm/model/AtomicFile.h"
#include "vsm/model/Manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vsm::DependencyKind;
using vsm::DependencySpec;
using vsm::Manifest;

namespace {

// Builds a dependency without going through the manifest parser. The parsed constraint is
// dereferenced unchecked, so callers must pass valid constraint text.
DependencySpec spec(const std::string& name, const std::string& constraint, DependencyKind kind = DependencyKind::Registry) {
    DependencySpec s;
    s.name = name;
    s.constraint = *vsm::Constraint::parse(constraint);
    s.kind = kind;
    return s;
}

// Owns a fresh folder for one test and deletes it when the scope ends, also after a failed ASSERT,
// which returns from the test body early.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vsm-manifest-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions come back first, since a folder without write permission would keep
        // remove_all from deleting its entries. Both calls report through ec, so that a file
        // system error does not throw out of the destructor.
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    std::string path;
};

// A failed read is recorded as a test failure but does not stop the caller.
std::string slurp(const std::string& path) {
    std::string text;
    EXPECT_TRUE(vsm::readWholeFile(path, text));
    return text;
}

}  // namespace

TEST(ManifestWriter, WritesTheFixedLayout) {
    Manifest m;
    m.isWorkspace = true;
    m.workspaceMembers = {"core", "cli"};
    m.package.name = "app";
    m.package.version = *vsm::Version::parse("1.0.0-rc.1");
    // Holds a quote, a backslash, a tab and a newline, each of which the writer must escape to
    // keep the string on one line.
    m.package.description = "say \"hi\"\\\tnow\n";
    m.package.authors = {"Ann"};
    m.package.keywords = {"x"};
    // zeta goes in before Alpha, yet the expected text lists Alpha, local, repo, zeta: the order
    // follows the key, capitals first, and not insertion.
    m.dependencies["zeta"] = spec("zeta", "^1");
    m.dependencies["Alpha"] = spec("Alpha", "*");
    // A constraint other than * is written as version beside the path. The repo entry below has *
    // and its expected line carries no version.
    DependencySpec local = spec("local", ">=1.0", DependencyKind::Path);
    local.path = "../local";
    m.dependencies["local"] = local;
    DependencySpec repo = spec("repo", "*", DependencyKind::Git);
    repo.git = "https://x/repo.git";
    repo.branch = "main";
    repo.rev = "abc";
    m.dependencies["repo"] = repo;
    m.devDependencies["test-kit"] = spec("test-kit", "~0.3");
    m.optimize = true;

    // Edition, license, readme and entry were not set above, so their lines show the model's
    // defaults.
    EXPECT_EQ(m.toString(),
              "[workspace]\n"
              "members = [\"core\", \"cli\"]\n"
              "\n"
              "[package]\n"
              "name = \"app\"\n"
              "version = \"1.0.0-rc.1\"\n"
              "edition = \"1\"\n"
              "description = \"say \\\"hi\\\"\\\\\\tnow\\n\"\n"
              "authors = [\"Ann\"]\n"
              "license = \"MIT\"\n"
              "readme = \"README.md\"\n"
              "keywords = [\"x\"]\n"
              "\n"
              "[dependencies]\n"
              "Alpha = \"*\"\n"
              "local = { path = \"../local\", version = \">=1.0\" }\n"
              "repo = { git = \"https://x/repo.git\", branch = \"main\", rev = \"abc\" }\n"
              "zeta = \"^1\"\n"
              "\n"
              "[dev-dependencies]\n"
              "test-kit = \"~0.3\"\n"
              "\n"
              "[build]\n"
              "entry = \"src/main.vesk\"\n"
              "\n"
              "[build.release]\n"
              "optimize = true\n");
}

TEST(ManifestWriter, EdgeLayouts) {
    EXPECT_EQ(Manifest().toString(), "");
    Manifest ws;
    ws.isWorkspace = true;
    EXPECT_EQ(ws.toString(), "[workspace]\nmembers = []\n\n");
    // The empty member list has to be written out, because this header is all the reader has to
    // recognise a workspace by.
    auto back = Manifest::fromString(ws.toString());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isWorkspace);

    Manifest entryOnly;
    entryOnly.package.name = "app";
    // The two empty fields behave differently: an empty edition is written as an empty string and
    // reads back empty, while an empty license drops its line and so reads back as the default
    // MIT.
    entryOnly.package.edition = "";
    entryOnly.package.license = "";
    entryOnly.entry = "main.vesk";
    EXPECT_EQ(entryOnly.toString(),
              "[package]\nname = \"app\"\nversion = \"0.1.0\"\nedition = \"\"\nreadme = \"README.md\"\n\n"
              "[build]\nentry = \"main.vesk\"\n");
    auto reread = Manifest::fromString(entryOnly.toString());
    EXPECT_EQ(reread->package.license, "MIT");
    EXPECT_EQ(reread->package.edition, "");
}

TEST(ManifestWriter, RoundTripsTheModel) {
    // The raw string passes the backslashes on untouched, so the TOML reader decodes the escapes
    // and not the compiler.
    auto original = Manifest::fromString(R"(
[package]
name = "app"
version = "2.0.0+build.5"
description = "tab\there \"quoted\" back\\slash"
authors = ["A \\ B", "C"]
categories = ["c"]
[dependencies]
a = ">= 1.0, < 2"
p = { path = "../p", version = "1" }
g = { git = "https://g", tag = "v2" }
[dev-dependencies]
d = "~1"
[build-dependencies]
b = "1.*"
[build]
entry = "bin/x.vesk"
)");
    ASSERT_TRUE(original);
    auto back = Manifest::fromString(original->toString());
    ASSERT_TRUE(back);
    // Equal texts also cover fields not named below, such as categories. The single checks guard
    // against a value lost in the first parse, which would leave both texts equal.
    EXPECT_EQ(back->toString(), original->toString());
    EXPECT_EQ(back->package.description, original->package.description);
    EXPECT_EQ(back->package.authors, original->package.authors);
    EXPECT_EQ(back->package.version.build, "build.5");
    EXPECT_EQ(back->dependencies.at("a").constraint.toString(), ">= 1.0, < 2");
    EXPECT_EQ(back->dependencies.at("p").path, "../p");
    EXPECT_EQ(back->dependencies.at("g").tag, "v2");
    EXPECT_EQ(back->buildDependencies.at("b").constraint.toString(), "1.*");
    EXPECT_EQ(back->entry, "bin/x.vesk");
}

TEST(ManifestWriter, UnknownKeysAndTablesSurviveAReadAndSave) {
    const char* text = R"(
schema = 2
[package]
name = "lib"
main = "src/lib.vesk"
entry = "src/lib.vesk"
lib = { path = "src" }
[package.metadata]
docs = true
[dependencies]
util = { version = "^1", features = ["fast", "small"] }
[build]
entry = "src/lib.vesk"
jobs = 4
[build.release]
strip = true
[tool.fmt]
width = 100
[[bin]]
name = "one"
[[bin]]
name = "two"
)";
    auto first = Manifest::fromString(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->extraPackage.count("main"), 1u);
    std::string saved = first->toString();
    auto second = Manifest::fromString(saved);
    ASSERT_TRUE(second) << saved;
    // A second read and save must change nothing, so extra keys may be neither dropped nor doubled
    // from one save to the next.
    EXPECT_EQ(second->toString(), saved);

    // Reading the saved text as plain TOML checks the file itself, apart from how Manifest
    // interprets it.
    auto doc = vsm::TomlValue::parse(saved);
    ASSERT_TRUE(doc) << saved;
    EXPECT_EQ(doc->get("schema")->asInteger(), 2);
    EXPECT_EQ(doc->get("package")->getString("main"), "src/lib.vesk");
    EXPECT_EQ(doc->get("package")->getString("entry"), "src/lib.vesk");
    EXPECT_EQ(doc->get("package")->get("lib")->getString("path"), "src");
    EXPECT_TRUE(doc->get("package")->get("metadata")->get("docs")->asBoolean());
    EXPECT_EQ(doc->get("dependencies")->get("util")->get("features")->asArray().size(), 2u);
    EXPECT_EQ(doc->get("build")->get("jobs")->asInteger(), 4);
    EXPECT_TRUE(doc->get("build")->get("release")->get("strip")->asBoolean());
    EXPECT_EQ(doc->get("tool")->get("fmt")->get("width")->asInteger(), 100);
    EXPECT_EQ(saved.find("[tool]\n"), std::string::npos) << saved;  // no empty header for a table of tables
    ASSERT_EQ(doc->get("bin")->asArray().size(), 2u);
    EXPECT_EQ(doc->get("bin")->asArray()[1].getString("name"), "two");
    EXPECT_EQ(second->dependencies.at("util").constraint.toString(), "^1");
}

TEST(ManifestWriter, SaveReplacesTheFileWhole) {
    TempDir dir;
    std::string path = dir.path + "/vesk.toml";
    Manifest m;
    m.package.name = "app";
    ASSERT_TRUE(m.saveToFile(path));
    EXPECT_EQ(slurp(path), m.toString());
    m.package.description = "second";
    ASSERT_TRUE(m.saveToFile(path));
    EXPECT_EQ(slurp(path), m.toString());
    // One entry means that the two saves left no helper file beside vesk.toml.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    std::string error;
    // A missing parent folder is an error and is not created on the way.
    EXPECT_FALSE(m.saveToFile(dir.path + "/missing/vesk.toml", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir.path + "/missing"));
}

TEST(ManifestWriter, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.path + "/vesk.toml";
    Manifest m;
    m.package.name = "app";
    ASSERT_TRUE(m.saveToFile(path));
    std::string before = slurp(path);
    m.package.description = std::string(4096, 'x');

    // A write that fails half-way (the file-size limit stands in for a full disk).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is ignored
    // the write fails with an error instead, which saveToFile can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, to far less than the 4096 characters of the description. The hard
    // limit stays, so the old value can be set again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool saved = m.saveToFile(path, &error);
    // Limit and signal handling apply to the whole process, so both are put back before the checks
    // and before later tests write files.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(slurp(path), before);

    // A target that is a folder cannot be replaced by a file.
    fs::create_directory(dir.path + "/taken");
    EXPECT_FALSE(m.saveToFile(dir.path + "/taken"));
    EXPECT_TRUE(fs::is_directory(dir.path + "/taken"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(ManifestWriter, OddKeysAreQuotedAndReadBack) {
    // Quoted keys may hold any text; the writer quotes them again so that they read back the same.
    auto m = Manifest::fromString(
        "[package]\nname = \"app\"\n[dependencies.odd]\n[package.\"a=b\"]\nk = 1\n[build.release]\n[build.release.\"x,y\"]\nz = 1\n");
    ASSERT_TRUE(m);
    std::string text = m->toString();
    // The names a=b and x,y hold characters that a bare key may not, so they need quotes, while
    // odd does not. The empty table for odd reads as a dependency on any version and is written as
    // *. The extra sub-tables come back inline: k = 1 under a=b becomes { k = 1 }.
    EXPECT_EQ(text, "[package]\nname = \"app\"\nversion = \"0.1.0\"\nedition = \"1\"\nlicense = \"MIT\"\n"
                    "readme = \"README.md\"\n\"a=b\" = { k = 1 }\n\n[dependencies]\nodd = \"*\"\n\n[build]\n"
                    "entry = \"src/main.vesk\"\n\n[build.release]\n\"x,y\" = { z = 1 }\n");
    EXPECT_EQ(Manifest::fromString(text)->toString(), text);
}
