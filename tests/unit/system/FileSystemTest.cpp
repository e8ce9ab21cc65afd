/*
 * Exercises reading, writing, existence checks and removal of files against the real file system.
 * The fixture gives each test a fresh folder, and the tests call FileSystem there, then look at
 * the outcome through std::filesystem or POSIX calls too, so that a mistake shared by reading and
 * writing still shows. The later tests fix when a write may swap in a new file by renaming and
 * when it must go into the existing one. Where another process is needed, a forked child does the
 * writing and reports through its exit status, since a failed expectation inside it would not
 * reach the parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "stdlib/system/FileSystem.h"

using vesk::stdlib::FileSystem;
namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, so each relies on TearDown having emptied it.
        folder = fs::temp_directory_path() / ("vesk-fs-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }

    // The folder's entries, to see that a write leaves no file of its own behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare equal to
        // literal lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

// Files written while this lives may grow to `bytes` at most; a write beyond fails with an error
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    // Lowers only the soft limit. The hard limit stays, which lets the destructor raise the soft
    // one again without privileges. The signal is ignored before the limit takes effect, and both
    // settings hold for the whole process, not just one file.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit goes first, so the signal is never deadly while
    // the small limit still holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};

// The count includes the descriptor that the iteration itself holds open. That adds the same
// amount to each call, so two counts can still be compared.
size_t openDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FileSystemTest, BinaryContentRoundTripsByteForByte) {
    // The length 10 takes in the closing NUL of the literal after its nine characters. With the
    // 256 values appended next, the file must hold exactly 266 bytes.
    std::string content("a\0b\r\nc\xff\x80\n", 10);
    for (int i = 0; i < 256; ++i) content += char(i);
    ASSERT_TRUE(FileSystem::writeFile(path("bytes"), content));
    EXPECT_EQ(FileSystem::readFile(path("bytes")), content);
    EXPECT_EQ(fs::file_size(path("bytes")), content.size());
}

TEST_F(FileSystemTest, WritingTruncatesALongerFile) {
    ASSERT_TRUE(FileSystem::writeFile(path("f"), std::string(10000, 'x')));
    // A write that did not truncate would leave 9997 of the old characters after "abc".
    ASSERT_TRUE(FileSystem::writeFile(path("f"), "abc"));
    EXPECT_EQ(FileSystem::readFile(path("f")), "abc");
    ASSERT_TRUE(FileSystem::writeFile(path("f"), ""));
    EXPECT_EQ(FileSystem::readFile(path("f")), "");
    // readFile gives an empty text for a missing file too, so only this check shows that the
    // emptied file is still there.
    EXPECT_TRUE(FileSystem::exists(path("f")));
}

TEST_F(FileSystemTest, LargeFileRoundTrips) {
    // 3145745 bytes: the odd 17 keep the size from being a multiple of a power-of-two buffer, so
    // the last piece is a partial one.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    // The bytes run 0, 138, 25 and so on, repeating every 251. As 251 is odd and prime, pieces of
    // a power-of-two size differ from their neighbours, and a lost or swapped piece shows.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7919 % 251);
    ASSERT_TRUE(FileSystem::writeFile(path("big"), content));
    EXPECT_EQ(FileSystem::readFile(path("big")), content);
}

TEST_F(FileSystemTest, FailedWritesReportFalse) {
    // /dev/full can be opened, but each write to it fails for lack of space, so the error comes
    // only after a successful open.
    if (fs::exists("/dev/full")) EXPECT_FALSE(FileSystem::writeFile("/dev/full", "some bytes"));
    EXPECT_FALSE(FileSystem::writeFile(path("missing/folder/file"), "x"));
    EXPECT_FALSE(FileSystem::writeFile(folder.string(), "x"));
    EXPECT_FALSE(FileSystem::writeFile("", "x"));
    // A C call would stop at the NUL and create "a". The check that follows makes sure that this
    // shortened name was not used.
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

// A blocking open of a FIFO for reading waits until a writer comes, and here none ever does.
TEST_F(FileSystemTest, ExistsDoesNotHangOnAFifo) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(FileSystem::exists(path("fifo")));
}

TEST_F(FileSystemTest, RemoveTakesFilesAndEmptyFoldersOnly) {
    ASSERT_TRUE(FileSystem::writeFile(path("f"), "x"));
    EXPECT_TRUE(FileSystem::remove(path("f")));
    EXPECT_FALSE(FileSystem::remove(path("f")));
    fs::create_directories(folder / "full" / "inner");
    // A folder with something in it is refused as a whole: the inner folder must survive, not be
    // removed on the way.
    EXPECT_FALSE(FileSystem::remove(path("full")));
    EXPECT_TRUE(fs::exists(folder / "full" / "inner"));
    EXPECT_TRUE(FileSystem::remove(path("full/inner")));
    EXPECT_FALSE(FileSystem::remove(""));
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldContentAndLeavesNothingBehind) {
    ASSERT_TRUE(FileSystem::writeFile(path("kept"), "the old content"));
    // Taken while only "kept" exists, so any leftover of the failed writes shows up as an extra
    // name at the end.
    std::vector<std::string> before = entries();
    {
        FileSizeLimit limit(4096);
        // 64 KiB is 16 times the limit, so the write breaks off part way. The first call has old
        // content to preserve, the second has no file before it and must not leave one.
        EXPECT_FALSE(FileSystem::writeFile(path("kept"), std::string(64 * 1024, 'n')));
        EXPECT_FALSE(FileSystem::writeFile(path("new"), std::string(64 * 1024, 'n')));
        // Content within the limit is still written.
        EXPECT_TRUE(FileSystem::writeFile(path("small"), "fits"));
    }
    EXPECT_EQ(FileSystem::readFile(path("kept")), "the old content");
    EXPECT_FALSE(fs::exists(path("new")));
    EXPECT_EQ(FileSystem::readFile(path("small")), "fits");
    // The successful write added this file after the listing was taken, so it has to go before the
    // two are compared.
    fs::remove(path("small"));
    EXPECT_EQ(entries(), before);
}

TEST_F(FileSystemTest, AReplacedFileKeepsItsPermissionsAndItsLinks) {
    ASSERT_TRUE(FileSystem::writeFile(path("private"), "old"));
    // Mode 0640 differs from the 0644 that a file created with 0666 gets under the common umask
    // 022, so a replacement that forgot to copy the mode would be noticed.
    fs::permissions(path("private"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("private", folder / "link");
    ASSERT_TRUE(FileSystem::writeFile(path("link"), "new through the link"));
    // Renaming a new file onto the link's own name would turn the link into a plain file and leave
    // "private" with its old text.
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(FileSystem::readFile(path("private")), "new through the link");
    EXPECT_EQ(fs::status(path("private")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), (std::vector<std::string>{"link", "private"}));
}

TEST_F(FileSystemTest, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // /proc holds writable files but makes no new ones beside them.
    ASSERT_TRUE(FileSystem::writeFile("/proc/self/comm", "renamed"));
    // The kernel adds the newline when the name is read back. Files in /proc report a size of 0,
    // so this also shows that reading does not trust the reported size.
    EXPECT_EQ(FileSystem::readFile("/proc/self/comm"), "renamed\n");
}

TEST_F(FileSystemTest, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ASSERT_TRUE(FileSystem::writeFile(path("locked"), "locked"));
    fs::permissions(path("locked"), fs::perms::owner_read);
    // Renaming over a file needs write permission on the folder only, so a replacement would
    // succeed here. The write has to respect the mode of the file itself.
    EXPECT_FALSE(FileSystem::writeFile(path("locked"), "changed"));
    EXPECT_EQ(FileSystem::readFile(path("locked")), "locked");
}

// A file is replaced by a new one only where nobody could tell: other names of the file see
// the new content, and another user's file keeps its owner; a dangling link gets its target.
TEST_F(FileSystemTest, FilesWithOtherNamesAreWrittenInPlace) {
    ASSERT_TRUE(FileSystem::writeFile(path("first"), "old"));
    // Both names now refer to one inode. A rename would give "first" a new inode and leave
    // "second" with the old text and a link count of 1.
    fs::create_hard_link(path("first"), path("second"));
    ASSERT_TRUE(FileSystem::writeFile(path("first"), "new for both"));
    EXPECT_EQ(FileSystem::readFile(path("second")), "new for both");
    EXPECT_EQ(fs::hard_link_count(path("first")), 2u);
    ASSERT_TRUE(FileSystem::writeFile(path("second"), "and back"));
    EXPECT_EQ(FileSystem::readFile(path("first")), "and back");

    // The target does not exist yet. The write has to create it under the name the link holds and
    // leave the link itself alone.
    fs::create_symlink("target", folder / "dangling");
    ASSERT_TRUE(FileSystem::writeFile(path("dangling"), "made through the link"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
    EXPECT_EQ(FileSystem::readFile(path("target")), "made through the link");
    EXPECT_EQ(entries(), (std::vector<std::string>{"dangling", "first", "second", "target"}));
}

TEST_F(FileSystemTest, AnotherUsersFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const uid_t other = 65534;
    // In the folder open to all, another user could rename a new file over this one and so become
    // its owner. The sticky bit forbids that rename to anyone but the owner of the file or folder,
    // or root. Both rounds must end with the same file rewritten.
    for (fs::perms folderMode : {fs::perms::all, fs::perms::all | fs::perms::sticky_bit}) {
        fs::permissions(folder, folderMode);
        ASSERT_TRUE(FileSystem::writeFile(path("shared"), "root's text"));
        fs::permissions(path("shared"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group changes first, because after setuid the process no longer has the
            // privilege to change it.
            bool ok = ::setgid(other) == 0 && ::setuid(other) == 0 &&
                      FileSystem::writeFile(path("shared"), "written by another user");
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "folder mode " << int(folderMode);
        struct stat info {};
        ASSERT_EQ(::stat(path("shared").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0666u);
        EXPECT_EQ(FileSystem::readFile(path("shared")), "written by another user");
        EXPECT_EQ(entries(), std::vector<std::string>{"shared"});
        fs::remove(path("shared"));
    }
}

// Two processes replace one file again and again while this one reads it: every read finds
// one writer's whole content, never an empty, short or mixed file. A writer that finds the
// file just replaced by the other must not take it for one to write in place; as the reader
// may miss a brief in-place write, the folder is also watched for any write to the file
// under its own name (a replacement is written under another name and then renamed).
TEST_F(FileSystemTest, ConcurrentWritersNeverShowAReaderAShortFile) {
    constexpr size_t SIZE = size_t(1) << 20;
    constexpr int WRITES = 500;
    const std::string shared = path("shared");
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts before the writers are forked, so their first writes are seen too.
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MODIFY), 0);
    size_t writesInPlace = 0, lostEvents = 0;
    auto watchEvents = [&] {
        alignas(inotify_event) char events[65536];
        ssize_t got;
        while ((got = ::read(watch, events, sizeof events)) > 0) {
            // Events vary in length: each is the fixed header plus `len` bytes of padded name, and
            // `len` is 0 when there is no name. Stepping by the header alone would land inside a
            // name.
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // After an overflow the kernel has dropped events, and a count of zero writes in
                // place would prove nothing. The test therefore also demands that none were lost.
                if (event->mask & IN_Q_OVERFLOW) ++lostEvents;
                else if (event->len > 0 && std::string(event->name) == "shared") ++writesInPlace;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    };

    std::vector<pid_t> writers;
    for (char fill : {'a', 'b'}) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string content(SIZE, fill);
            bool ok = true;
            // writeFile stands before `ok`, so a failure does not cut the remaining writes short.
            for (int i = 0; i < WRITES; ++i) ok = FileSystem::writeFile(shared, content) && ok;
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(child);
    }
    size_t reads = 0, shortReads = 0, mixedReads = 0, finished = 0;
    std::string content;
    while (finished < writers.size()) {
        // The open fails until one of the writers has made the file. Such rounds are not counted
        // as reads.
        int fd = ::open(shared.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // Every open looks at the size; every eighth also reads the content through.
            struct stat info {};
            ::fstat(fd, &info);
            content.clear();
            // In the rounds that skip the reading, `content` stays empty and only the size is
            // judged. A descriptor keeps the file it opened even after a rename has replaced the
            // name, so one read cannot span two versions.
            if (++reads % 8 == 0) {
                char buffer[65536];
                ssize_t got;
                while ((got = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, size_t(got));
            }
            ::close(fd);
            if (size_t(info.st_size) != SIZE || (!content.empty() && content.size() != SIZE)) ++shortReads;
            else if (!content.empty() && content.find_first_not_of(content[0]) != std::string::npos) ++mixedReads;
        }
        // Emptied in every round, to keep the event queue from filling up.
        watchEvents();
        for (pid_t& writer : writers) {
            int status = 0;
            if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == writer) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
                // Marks the writer as collected. The test for a positive id matters, as waitpid
                // with 0 would wait for any child of the process group.
                writer = 0;
                ++finished;
            }
        }
    }
    // The last writes may fall between the previous emptying and the end of the writers, so the
    // queue is read once more.
    watchEvents();
    ::close(watch);
    // Without a single read, the zero counts below would hold for no reason.
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(shortReads, 0u) << "of " << reads << " reads";
    EXPECT_EQ(mixedReads, 0u) << "of " << reads << " reads";
    EXPECT_EQ(writesInPlace, 0u);
    EXPECT_EQ(lostEvents, 0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"shared"});
}

TEST_F(FileSystemTest, ExistsClosesWhatItOpens) {
    ASSERT_TRUE(FileSystem::writeFile(path("file"), "x"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    size_t before = openDescriptors();
    for (int i = 0; i < 1000; ++i) {
        // The four names cover a file, a FIFO, a folder and a missing path. One descriptor left
        // open per call would add up to a thousand for that kind.
        for (const std::string& name : {path("file"), path("fifo"), folder.string(), path("none")})
            FileSystem::exists(name);
    }
    EXPECT_EQ(openDescriptors(), before);
}
