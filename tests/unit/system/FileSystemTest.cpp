#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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

    fs::path folder;
};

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
