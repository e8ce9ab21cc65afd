#include "vsm/tool/ProjectIgnores.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* path;  // relative to the project
    bool folder;
    bool ignored;
};

void expectVerdicts(vsm::ProjectIgnores& ignores, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(ignores.ignores(c.path, c.folder), c.ignored) << c.path;
}

}  // namespace

// A project two folders below the top of a repository: the rules of every
// level count, deeper files override shallower ones.
TEST(ProjectIgnores, ReadsTheRepositoryFromItsTopDown) {
    TempFolder tmp;
    fs::create_directories(tmp / "mono/.git/info");
    tmp.write("mono/.git/info/exclude", "*.local\n");
    tmp.write("mono/.gitignore", "*.secret\n/sub/proj/src/anchored.vesk\nbuild/\n");
    tmp.write("mono/sub/.gitignore", "*.tmp\n");
    tmp.write("mono/sub/proj/.gitignore", "!keep.secret\nvendor/\n!vendor/x.vesk\n");
    tmp.write("mono/sub/proj/src/.gitignore", "!again.tmp\n");
    vsm::ProjectIgnores ignores(fs::canonical(tmp / "mono/sub/proj"));
    expectVerdicts(ignores, {
        {"src/ok.vesk", false, false},
        {"src/a.secret", false, true},          // the top's file
        {"src/keep.secret", false, false},      // taken back by the project's file
        {"src/anchored.vesk", false, true},     // anchored at the top, below it
        {"src/deep/anchored.vesk", false, false},
        {"src/x.local", false, true},           // .git/info/exclude
        {"src/x.tmp", false, true},             // a folder between the top and the project
        {"src/again.tmp", false, false},        // taken back deeper down
        {"src/build", true, true},
        {"src/build", false, false},            // a folder pattern skips files
        {"vendor/x.vesk", false, true},         // nothing below an ignored folder comes back
        {".git/config", false, true},
        {"src/.git", false, true},
    });
}

// Outside a repository only the project's own files count, not those above it.
TEST(ProjectIgnores, OutsideARepositoryOnlyTheProjectCounts) {
    TempFolder tmp;
    tmp.write(".gitignore", "*.vesk\n");
    tmp.write("proj/.gitignore", "*.log\n");
    vsm::ProjectIgnores ignores(fs::canonical(tmp / "proj"));
    expectVerdicts(ignores, {{"src/a.vesk", false, false}, {"src/a.log", false, true}});

    // A project that is the top of its repository reads its own .gitignore once.
    fs::create_directories(tmp / "proj/.git");
    vsm::ProjectIgnores top(fs::canonical(tmp / "proj"));
    expectVerdicts(top, {{"src/a.vesk", false, false}, {"src/a.log", false, true}});
}
