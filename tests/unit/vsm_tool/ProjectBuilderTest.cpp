/*
 * Exercises the project builder along the paths that end before a compiler is needed: missing
 * files, a workspace that contains itself, an empty workspace, cleaning, and a compiler that
 * cannot be found. Each project is a vesk.toml written to a temporary folder. Standard output is
 * captured where the builder reports progress.
 */
#include "vsm/tool/ProjectBuilder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using vsm::ProjectBuilder;

TEST(ProjectBuilder, ReportsMissingManifestAndEntry) {
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(ProjectBuilder(dir.path).build(false, &error));
    EXPECT_EQ(error, "No vesk.toml manifest found in " + dir.path.string());
    dir.write("vesk.toml", "[package]\nname = \"app\"\n[build]\nentry = \"bin/app.vesk\"\n");
    // The manifest is now found, so the run gets as far as its entry, which is resolved against
    // the project folder.
    EXPECT_FALSE(ProjectBuilder(dir.path).run({}, &error));
    EXPECT_EQ(error, "Entry file does not exist: " + (dir.path / "bin/app.vesk").string());
}

TEST(ProjectBuilder, WorkspaceCyclesAreRefused) {
    TempFolder dir;
    dir.write("vesk.toml", "[workspace]\nmembers = [\"a\"]\n");
    // The member ".." leads back to the top folder, so the build would go from the top to a and
    // round again without end. The builder has to recognise a project it is still building.
    dir.write("a/vesk.toml", "[workspace]\nmembers = [\"..\"]\n");
    testing::internal::CaptureStdout();
    std::string error;
    EXPECT_FALSE(ProjectBuilder(dir.path).build(false, &error));
    // Ends the capture before the check, so that a failure message reaches the real output.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(error.find("already being built"), std::string::npos) << error;
}

TEST(ProjectBuilder, EmptyWorkspaceAndCleanNeedNoCompiler) {
    TempFolder dir;
    dir.write("vesk.toml", "[package]\nname = \"app\"\n");
    dir.write("packages/x/y", "z");
    testing::internal::CaptureStdout();
    std::string error;
    // This manifest lists no members, so the workspace build has nothing to do and succeeds.
    EXPECT_TRUE(ProjectBuilder(dir.path).build(true, &error));
    EXPECT_TRUE(ProjectBuilder(dir.path).clean(nullptr));
    // Cleaning again, with packages already gone, is still a success.
    EXPECT_TRUE(ProjectBuilder(dir.path).clean(nullptr));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(dir / "packages"));
    EXPECT_NE(out.find("workspace members..."), std::string::npos);
}

TEST(ProjectBuilder, MissingProgramIs127) {
    // Nothing named vesk lies beside this test program, and PATH has none.
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    // The old value was copied into a string first, because setenv may invalidate the pointer that
    // getenv returned.
    setenv("PATH", "/nonexistent", 1);
    // When the search finds nothing, the bare name comes back instead of an empty path, and
    // starting it then fails with 127, the shell's code for a command not found.
    EXPECT_EQ(ProjectBuilder::findVeskExecutable(), "vesk");
    EXPECT_EQ(ProjectBuilder::executeCompiler("check", "x.vesk", {}), 127);
    setenv("PATH", savedPath.c_str(), 1);
}
