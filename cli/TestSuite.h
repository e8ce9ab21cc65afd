#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class DiagnosticEngine;
class FunctionDeclStmt;
class Program;

// The tests of one file, as `vesk test` runs them: loaded (read, lexed, parsed) before any
// test runs, then run with an engine, a checker and an interpreter of their own.
class TestSuite {
public:
    // Where the test in progress stands, for a script that ends the process in the middle of it.
    struct InProgress {
        const TestSuite* suite = nullptr;
        size_t test = 0;    // its index among the suite's tests
        bool setup = false; // the suite's setup runs, before any of its tests
        std::chrono::system_clock::time_point start;
        const DiagnosticEngine* engine = nullptr; // the engine its errors go to, when the runner has it
        uint64_t errorsBefore = 0;
        size_t firstError = 0;
    };

    struct Tally {
        int passed = 0;
        int failed = 0;
        InProgress current;
    };

    // Nothing for a file that is empty, so has nothing to test. A file that cannot be read,
    // lexed or parsed is a suite that fails, with its diagnostics.
    static std::optional<TestSuite> load(const std::string& path);

    // The number of tests: the test functions, or 1 for a file that runs as a whole.
    uint64_t testCount() const { return tests_.empty() ? 1 : tests_.size(); }

    // Runs the suite, writing one line per test (and the errors of failed tests) to standard output.
    void run(Tally& tally) const;

    // A script called process.exit(code) while `tally.current` ran: writes its line (it passes
    // only when it ended with 0 and no error), then a failed line for each test of the suite
    // that never ran. The reason those did not run is the result; later suites pass it to notRun.
    static std::string endedByExit(Tally& tally, int code);
    void notRun(Tally& tally, size_t firstTest, const std::string& reason) const;

private:
    std::string testName(size_t index) const;
    void runTests(Tally& tally) const;
    void runProgram(Tally& tally) const;

    std::string path_;
    std::string source_;
    std::shared_ptr<Program> program_;
    std::vector<std::shared_ptr<FunctionDeclStmt>> tests_;
    std::string loadFailure_; // why the file could not be loaded, when it could not
    std::string loadDiagnostics_;
};

} // namespace vesk
