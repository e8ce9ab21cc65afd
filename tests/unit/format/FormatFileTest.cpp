/*
 * Formats and writes real files in a temporary folder to pin down what a write may touch. A write
 * has to keep the file's mode and a symbolic link to it, leave no extra entry in the folder, and
 * refuse a pipe or a folder. Reading source text is checked for the same kinds of bad path.
 */
#include "cli/format/Formatter.h"
#include "frontend/SourceFile.h"
#include "frontend/WholeFileWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vesk::fmt::FormatOptions;
using vesk::fmt::Formatter;

namespace {

class FormatFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/vesk-format-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    static void write(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is flushed before a
        // later call reads the file.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {})); }

    fs::path folder_;
};

TEST_F(FormatFile, MissingFileIsFalseAndCreatesNothing)
{
    EXPECT_FALSE(Formatter::formatFile(path("missing.vesk"), true, FormatOptions{}));
    EXPECT_FALSE(fs::exists(path("missing.vesk")));
    EXPECT_FALSE(Formatter::formatFile(folder_.string(), true, FormatOptions{}));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(FormatFile, WithoutWriteTheFileStays)
{
    write(path("a.vesk"), "x=1");
    EXPECT_TRUE(Formatter::formatFile(path("a.vesk"), false, FormatOptions{}));
    EXPECT_EQ(read(path("a.vesk")), "x=1");
}

TEST_F(FormatFile, WriteReplacesTheTextKeepingModeAndLinks)
{
    write(path("a.vesk"), "x=1");
    ::chmod(path("a.vesk").c_str(), 0640);
    // The target is relative and resolves from the link's own folder.
    fs::create_symlink("a.vesk", path("link.vesk"));
    EXPECT_TRUE(Formatter::formatFile(path("link.vesk"), true, FormatOptions{}));
    EXPECT_EQ(read(path("a.vesk")), "x = 1\n");
    EXPECT_TRUE(fs::is_symlink(path("link.vesk")));
    struct stat info {};
    ASSERT_EQ(::stat(path("a.vesk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 2u); // no temporary file left behind
}

TEST_F(FormatFile, AWritableFileInAFolderThatTakesNoNewFileIsFormattedInPlace)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders (the command line tests run this as another user)";
    // The file must exist before the folder turns read-only. The check on the result does not stop
    // the test when it fails, so mode 0700 still comes back and TearDown can delete the folder.
    write(path("a.vesk"), "x=1");
    ::chmod(folder_.c_str(), 0500);
    EXPECT_TRUE(Formatter::formatFile(path("a.vesk"), true, FormatOptions{}));
    ::chmod(folder_.c_str(), 0700);
    EXPECT_EQ(read(path("a.vesk")), "x = 1\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FormatFile, OnlyRegularFilesAreWritten)
{
    // A plain open of a pipe for writing waits until a reader opens it, and there is none here, so
    // a write that did not refuse would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe.vesk").c_str(), 0600), 0);
    vesk::WriteFailure failure;
    EXPECT_FALSE(vesk::writeWholeFile(path("pipe.vesk"), "x\n", vesk::WriteTarget::RegularOnly, failure));
    EXPECT_EQ(failure.reason, "not a regular file");
    EXPECT_TRUE(failure.openRefused);
    // Cleared so that the first call's reason cannot pass for the second's.
    failure = {};
    EXPECT_FALSE(vesk::writeWholeFile(folder_.string(), "x\n", vesk::WriteTarget::RegularOnly, failure));
    EXPECT_EQ(failure.reason, "is a directory");
    EXPECT_TRUE(fs::is_fifo(path("pipe.vesk")));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FormatFile, ReadFileTextRejectsFoldersAndMissingPaths)
{
    // The old content shows that a failed read empties the text. An empty file gives the same
    // text, so callers must go by the return value.
    std::string text = "stale";
    std::string error;
    EXPECT_FALSE(vesk::readSourceFile(folder_.string(), text, error));
    EXPECT_EQ(error, "is a directory");
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(vesk::readSourceFile(path("none"), text, error));
    write(path("empty.vesk"), "");
    EXPECT_TRUE(vesk::readSourceFile(path("empty.vesk"), text, error));
    EXPECT_TRUE(text.empty());
}

} // namespace
