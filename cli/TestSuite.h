#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class FunctionDeclStmt;
class Program;

// The tests of one file, as `vesk test` runs them: loaded (read, lexed, parsed) before any
// test runs, then run with an engine, a checker and an interpreter of their own.
class TestSuite {
public:
    struct Tally {
        int passed = 0;
        int failed = 0;
    };

    // Nothing for a file that is empty, so has nothing to test. A file that cannot be read,
    // lexed or parsed is a suite that fails, with its diagnostics.
    static std::optional<TestSuite> load(const std::string& path);

    // The number of tests: the test functions, or 1 for a file that runs as a whole.
    uint64_t testCount() const { return tests_.empty() ? 1 : tests_.size(); }

    // Runs the suite, writing one line per test (and the errors of failed tests) to standard output.
    void run(Tally& tally) const;

private:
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
