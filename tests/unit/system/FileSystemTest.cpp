#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "stdlib/system/FileSystem.h"

using vesk::stdlib::FileSystem;
namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vesk-fs-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }

    // The folder's entries, to see that a write leaves no file of its own behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

// Files written while this lives may grow to `bytes` at most; a write beyond fails with an error
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};

size_t openDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FileSystemTest, BinaryContentRoundTripsByteForByte) {
    std::string content("a\0b\r\nc\xff\x80\n", 10);
    for (int i = 0; i < 256; ++i) content += char(i);
    ASSERT_TRUE(FileSystem::writeFile(path("bytes"), content));
    EXPECT_EQ(FileSystem::readFile(path("bytes")), content);
    EXPECT_EQ(fs::file_size(path("bytes")), content.size());
}

TEST_F(FileSystemTest, WritingTruncatesALongerFile) {
    ASSERT_TRUE(FileSystem::writeFile(path("f"), std::string(10000, 'x')));
    ASSERT_TRUE(FileSystem::writeFile(path("f"), "abc"));
    EXPECT_EQ(FileSystem::readFile(path("f")), "abc");
    ASSERT_TRUE(FileSystem::writeFile(path("f"), ""));
    EXPECT_EQ(FileSystem::readFile(path("f")), "");
    EXPECT_TRUE(FileSystem::exists(path("f")));
}

TEST_F(FileSystemTest, LargeFileRoundTrips) {
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7919 % 251);
    ASSERT_TRUE(FileSystem::writeFile(path("big"), content));
    EXPECT_EQ(FileSystem::readFile(path("big")), content);
}

TEST_F(FileSystemTest, FailedWritesReportFalse) {
    if (fs::exists("/dev/full")) EXPECT_FALSE(FileSystem::writeFile("/dev/full", "some bytes"));
    EXPECT_FALSE(FileSystem::writeFile(path("missing/folder/file"), "x"));
    EXPECT_FALSE(FileSystem::writeFile(folder.string(), "x"));
    EXPECT_FALSE(FileSystem::writeFile("", "x"));
    EXPECT_FALSE(FileSystem::writeFile(path("a") + std::string(1, '\0') + "b", "x"));
    EXPECT_FALSE(fs::exists(path("a")));
}

TEST_F(FileSystemTest, MissingAndUnreadablePathsReadEmpty) {
    EXPECT_EQ(FileSystem::readFile(path("none")), "");
    EXPECT_EQ(FileSystem::readFile(folder.string()), "");
    EXPECT_EQ(FileSystem::readFile(""), "");
    EXPECT_FALSE(FileSystem::exists(path("none")));
    EXPECT_TRUE(FileSystem::exists(folder.string()));
    EXPECT_FALSE(FileSystem::exists(""));
}

TEST_F(FileSystemTest, ExistsDoesNotHangOnAFifo) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(FileSystem::exists(path("fifo")));
}

TEST_F(FileSystemTest, RemoveTakesFilesAndEmptyFoldersOnly) {
    ASSERT_TRUE(FileSystem::writeFile(path("f"), "x"));
    EXPECT_TRUE(FileSystem::remove(path("f")));
    EXPECT_FALSE(FileSystem::remove(path("f")));
    fs::create_directories(folder / "full" / "inner");
    EXPECT_FALSE(FileSystem::remove(path("full")));
    EXPECT_TRUE(fs::exists(folder / "full" / "inner"));
    EXPECT_TRUE(FileSystem::remove(path("full/inner")));
    EXPECT_FALSE(FileSystem::remove(""));
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldContentAndLeavesNothingBehind) {
    ASSERT_TRUE(FileSystem::writeFile(path("kept"), "the old content"));
    std::vector<std::string> before = entries();
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(FileSystem::writeFile(path("kept"), std::string(64 * 1024, 'n')));
        EXPECT_FALSE(FileSystem::writeFile(path("new"), std::string(64 * 1024, 'n')));
        // Content within the limit is still written.
        EXPECT_TRUE(FileSystem::writeFile(path("small"), "fits"));
    }
    EXPECT_EQ(FileSystem::readFile(path("kept")), "the old content");
    EXPECT_FALSE(fs::exists(path("new")));
    EXPECT_EQ(FileSystem::readFile(path("small")), "fits");
    fs::remove(path("small"));
    EXPECT_EQ(entries(), before);
}

TEST_F(FileSystemTest, AReplacedFileKeepsItsPermissionsAndItsLinks) {
    ASSERT_TRUE(FileSystem::writeFile(path("private"), "old"));
    fs::permissions(path("private"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("private", folder / "link");
    ASSERT_TRUE(FileSystem::writeFile(path("link"), "new through the link"));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(FileSystem::readFile(path("private")), "new through the link");
    EXPECT_EQ(fs::status(path("private")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), (std::vector<std::string>{"link", "private"}));
}

TEST_F(FileSystemTest, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // /proc holds writable files but makes no new ones beside them.
    ASSERT_TRUE(FileSystem::writeFile("/proc/self/comm", "renamed"));
    EXPECT_EQ(FileSystem::readFile("/proc/self/comm"), "renamed\n");
}

TEST_F(FileSystemTest, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ASSERT_TRUE(FileSystem::writeFile(path("locked"), "locked"));
    fs::permissions(path("locked"), fs::perms::owner_read);
    EXPECT_FALSE(FileSystem::writeFile(path("locked"), "changed"));
    EXPECT_EQ(FileSystem::readFile(path("locked")), "locked");
}

TEST_F(FileSystemTest, ExistsClosesWhatItOpens) {
    ASSERT_TRUE(FileSystem::writeFile(path("file"), "x"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    size_t before = openDescriptors();
    for (int i = 0; i < 1000; ++i) {
        for (const std::string& name : {path("file"), path("fifo"), folder.string(), path("none")})
            FileSystem::exists(name);
    }
    EXPECT_EQ(openDescriptors(), before);
}
