#include "cli/CLI.h"

#include "cli/TestSuite.h"
#include "stdlib/system/ScriptExit.h"

#include <chrono>
#include <filesystem>
#include <iostream>

namespace vesk {

namespace {

namespace fs = std::filesystem;

// Every .vesk file under folder, depth first in the order the file system lists them (a
// folder's entries right after the folder). A folder that cannot be read is reported and makes
// the command fail, since its tests would otherwise go unnoticed.
std::vector<std::string> findTestFiles(const fs::path& folder, bool& walkFailed)
{
    std::vector<std::string> files;
    std::vector<fs::directory_iterator> open;
    auto enter = [&](const fs::path& path) {
        std::error_code error;
        fs::directory_iterator entries(path, error);
        if (error) {
            std::cerr << "Error: could not read folder '" << path.string() << "': " << error.message() << std::endl;
            walkFailed = true;
            return;
        }
        open.push_back(std::move(entries));
    };
    enter(folder);
    while (!open.empty()) {
        fs::directory_iterator& entries = open.back();
        if (entries == fs::directory_iterator()) {
            open.pop_back();
            continue;
        }
        const fs::directory_entry entry = *entries;
        std::error_code error;
        entries.increment(error);
        if (error) {
            std::cerr << "Error: could not read folder '" << entry.path().parent_path().string()
                      << "': " << error.message() << std::endl;
            walkFailed = true;
            open.pop_back();
        }
        if (entry.is_directory(error) && !entry.is_symlink(error))
            enter(entry.path());
        else if (entry.path().extension() == ".vesk" && entry.is_regular_file(error))
            files.push_back(entry.path().string());
    }
    return files;
}

} // namespace

int CLI::testCommand(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    bool walkFailed = false;
    std::vector<std::string> files;
    if (fs::is_directory(status)) {
        files = findTestFiles(path, walkFailed);
    } else if (!fs::exists(status)) {
        std::cerr << "Error: path '" << path << "' not found." << std::endl;
        return 1;
    } else {
        files.push_back(path);
    }

    std::vector<TestSuite> suites;
    uint64_t testTotal = 0;
    for (const std::string& file : files) {
        std::optional<TestSuite> suite = TestSuite::load(file);
        if (!suite)
            continue;
        testTotal += suite->testCount();
        suites.push_back(std::move(*suite));
    }

    std::cout << "Running " << suites.size() << " test suite" << (suites.size() == 1 ? "" : "s") << " ("
              << testTotal << " test" << (testTotal == 1 ? "" : "s") << ")..." << std::endl;
    const auto start = std::chrono::system_clock::now();
    TestSuite::Tally tally;
    auto summary = [&] {
        const auto total =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now() - start);
        std::cout << "Result: " << tally.passed << " passed, " << tally.failed << " failed in "
                  << total.count() / 1000000 << "ms" << std::endl;
        return tally.failed > 0 || walkFailed ? 1 : 0;
    };
    // A script that ends the process ends the run there: the test it ran is judged by its exit
    // code, every test not run yet fails, and the run ends with its summary and verdict.
    stdlib::ScriptExit::setJudge([&](int code) {
        const std::string reason = TestSuite::endedByExit(tally, code);
        bool later = false;
        for (const TestSuite& suite : suites) {
            if (later)
                suite.notRun(tally, 0, reason);
            later = later || &suite == tally.current.suite;
        }
        return summary();
    });
    for (const TestSuite& suite : suites)
        suite.run(tally);
    stdlib::ScriptExit::setJudge(nullptr);
    return summary();
}

} // namespace vesk
