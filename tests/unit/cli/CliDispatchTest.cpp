/*
 * Drives the command line through CLI::run and its helpers, and compares the exit status and the
 * exact text on both output streams. dispatch builds an argument vector, points cout and cerr at
 * string buffers for the length of the call and returns everything as an Outcome. The expected
 * help text comes from printHelp itself, so editing the help does not break the comparison. The
 * file tests use real temporary paths, which they remove at the end.
 */
#include "cli/CLI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace vesk;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the dispatcher on the given words (argv[0] is added) with both streams captured.
Outcome dispatch(std::vector<std::string> words) {
    // Has to come before the pointers are taken: inserting later could move the strings and leave
    // argv pointing at old storage.
    words.insert(words.begin(), "vesk");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // A null pointer closes the array as it does for main. The count passed to run comes from
    // words and so leaves it out.
    argv.push_back(nullptr);
    std::ostringstream out, err;
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    int status = CLI::run(static_cast<int>(words.size()), argv.data());
    // The real buffers go back before out and err are destroyed, or the global streams would be
    // left writing to dead objects.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {status, out.str(), err.str()};
}

std::string helpText() {
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    CLI::printHelp();
    std::cout.rdbuf(old);
    return out.str();
}

} // namespace

TEST(CliDispatch, NoWordOrHelpWordsPrintTheHelp) {
    // The empty list means the program name alone. The last entry shows that a word after help
    // changes nothing.
    for (auto words : std::vector<std::vector<std::string>>{{}, {"help"}, {"-h"}, {"--help"}, {"help", "extra"}}) {
        Outcome o = dispatch(words);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, helpText());
        EXPECT_EQ(o.err, "");
    }
    EXPECT_EQ(helpText().substr(0, 35), "Usage: vesk <command> [arguments]\n\n");
}

// An option is not taken for a file, so "format -w" still lacks one, and an empty word does not
// count either. The word format reports itself as fmt, because both share one message.
TEST(CliDispatch, MissingFileArguments) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"run"}, "Error: missing file argument for 'run'. Usage: vesk run <file.vesk>\n"},
        {{"check"}, "Error: missing file argument for 'check'. Usage: vesk check <file.vesk>\n"},
        {{"build"}, "Error: missing file argument for 'build'. Usage: vesk build <file.vesk>\n"},
        {{"fmt"}, "Error: missing file argument for 'fmt'. Usage: vesk fmt <file.vesk> [--write]\n"},
        {{"format", "-w"}, "Error: missing file argument for 'fmt'. Usage: vesk fmt <file.vesk> [--write]\n"},
        {{"fmt", "--write", ""}, "Error: missing file argument for 'fmt'. Usage: vesk fmt <file.vesk> [--write]\n"},
        {{"web", "create"}, "Error: missing project name. Usage: vesk web create <name>\n"},
    };
    for (const Case& c : cases) {
        Outcome o = dispatch(c.words);
        EXPECT_EQ(o.status, 1) << c.words[0];
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(o.out, "");
    }
}

TEST(CliDispatch, UnknownWords) {
    // Command words must match exactly: another letter case or one extra letter makes them
    // unknown. The message repeats the word as it was typed.
    for (std::string word : {"RUN", "-V", ".vesk", "", "checks"}) {
        Outcome o = dispatch({word, "x.vesk"});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "Error: unknown command '" + word + "'. Run 'vesk help' for available commands.\n");
    }
}

TEST(CliDispatch, WebWithoutSubcommandPrintsItsUsage) {
    Outcome o = dispatch({"web"});
    // Asking for web alone counts as a request for help, so it succeeds and writes to standard
    // output, unlike a command that lacks its file.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.substr(0, 50), "Vesk Web CLI\nUsage: vesk web <subcommand> [args]\n\n");
    EXPECT_NE(o.out.find("  clean [dir]     Remove generated build artifacts\n"), std::string::npos);
}

// Commands whose subsystem has not landed keep their word and fail with this line.
TEST(CliDispatch, UnavailableCommandsSaySoAndFail) {
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    int status = CLI::unavailable("web dev");
    std::cerr.rdbuf(old);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "Error: 'web dev' is not available in this build\n");
}

// An empty file and an unreadable path must stay distinguishable: tryReadFile returns an empty
// string for the first and nullopt for the second. readFile turns a failure into empty text, but
// still prints the error.
TEST(CliReadFile, UnreadablePathsAreErrorsNotEmptySources) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vesk-cli-testXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder, empty = dir + "/empty.vesk", missing = dir + "/missing.vesk";
    std::ofstream(empty).close();

    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    EXPECT_EQ(CLI::tryReadFile(empty), std::optional<std::string>(""));
    EXPECT_EQ(CLI::tryReadFile(missing), std::nullopt);
    // Tested apart from the missing path because on some platforms a directory can be opened as a
    // stream and fails only when read.
    EXPECT_EQ(CLI::tryReadFile(dir), std::nullopt);
    EXPECT_EQ(CLI::readFile(missing), "");
    std::cerr.rdbuf(old);
    EXPECT_EQ(err.str(), "Error: could not open file '" + missing + "'\nError: could not open file '" + dir +
                             "'\nError: could not open file '" + missing + "'\n");

    // The whole command must fail as well, and not accept the directory as an empty program.
    Outcome o = dispatch({"check", dir});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(empty.c_str());
    rmdir(folder);
}

TEST(CliReadFile, KeepsEveryByte) {
    char path[] = "/tmp/vesk-cli-bytesXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The length 6 is given because the text holds a zero byte, at which a plain conversion would
    // stop after three characters. The literal is split before b so that the letter is not read as
    // another digit of the hex escape.
    std::string bytes("a\r\n\0\xff" "b", 6);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    EXPECT_EQ(CLI::readFile(path), bytes);
    std::remove(path);
}
