/*
 * Runs script files and modules from a temporary folder through a real Interpreter. Each test that
 * needs a source writes it first, then executes or loads it by name and looks at globals, recorded
 * diagnostics or stderr for the effect. Names are looked up from the folder of the source path set
 * in SetUp; the main.vesk it mentions is never written, as only its folder matters.
 */
#include "frontend/DiagnosticEngine.h"
#include "runtime/interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vesk {
namespace {

class ScriptFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("vesk_script_files_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        interp.setSourcePath((folder / "main.vesk").string());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    Value global(const char* name) { return interp.globalScope()->get(Name(name)); }

    std::filesystem::path folder;
    DiagnosticEngine diagnostics;
    Interpreter interp{diagnostics};
};

TEST_F(ScriptFiles, RunsEveryTimeAndWaitsForAnAsyncMain) {
    write("child.vesk", "let runs: int = 0\n"
                        "async function main(): void {\n"
                        "    await sleep(5)\n"
                        "    finished = finished + 1\n"
                        "}\n");
    // The script increments finished without declaring it, so the global has to exist before the
    // first run.
    interp.globalScope()->define(Name("finished"), Value::fromInt(0));
    // The count is read right after the call, so it can be 1 only if executeScriptFile waited for
    // main to get past its sleep. The second run, with the extension spelled out, raises it to 2:
    // unlike a module, a script file runs again each time.
    interp.executeScriptFile("child");
    EXPECT_EQ(global("finished").integer, 1);
    interp.executeScriptFile("child.vesk");
    EXPECT_EQ(global("finished").integer, 2);
    EXPECT_FALSE(diagnostics.hasErrors);
    EXPECT_EQ(interp.scriptDirectory(), folder.string());
}

TEST_F(ScriptFiles, AMissingFileIsReported) {
    interp.executeScriptFile("absent");
    ASSERT_EQ(diagnostics.diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics.diagnostics[0].code, "E0051");
    EXPECT_EQ(diagnostics.diagnostics[0].message, "script file 'absent' not found");
}

TEST_F(ScriptFiles, ARejectedMainIsReportedAndTheCallerGoesOn) {
    write("failing.vesk", "async function main(): void {\n    throw \"child failed\"\n}\n");
    // The failure goes to stderr and not into the diagnostics, so it has to be captured. Searching
    // with rfind from position 0 tests for a prefix and leaves the text after it free.
    testing::internal::CaptureStderr();
    interp.executeScriptFile("failing");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Unhandled Exception: Error: child failed\n", 0), 0u) << err;
    EXPECT_FALSE(diagnostics.hasErrors);
}

TEST_F(ScriptFiles, ModulesLoadOnceButBuiltinsRebuild) {
    write("counted.vesk", "loads = loads + 1\n");
    interp.globalScope()->define(Name("loads"), Value::fromInt(0));
    SourceLocation here;
    interp.loadModule("counted", here);
    // Another spelling of the same file. The count stays 1, so a module is recognised by more than
    // the text of its name.
    interp.loadModule("./counted.vesk", here);
    EXPECT_EQ(global("loads").integer, 1);
    interp.loadModule("gc", here);
    Value first = global("gc");
    interp.loadModule("gc", here);
    EXPECT_NE(first.object, global("gc").object);
    interp.loadModule("no_such_module", here);
    ASSERT_EQ(diagnostics.diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics.diagnostics[0].message, "module 'no_such_module' does not exist");
}

} // namespace
} // namespace vesk
