/*
 * Checks `readFileWhole` against real files, folders, links and special files. Each call yields
 * one of three outcomes, Read, Missing or Unreadable, along with the content and a reason text
 * that are compared too. Every test works in its own `Scratch` folder, which goes away with the
 * object at the end of the test.
 */
#include "vsm/model/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vsm::FileRead;
using vsm::readFileWhole;

namespace {

// Owns a fresh folder under /tmp from construction to destruction. Do not copy it: the copy's
// destructor would delete the folder while the first object still uses it.
struct Scratch {
    Scratch() {
        // A writable array, since `mkdtemp` replaces the six X in place.
        char pattern[] = "/tmp/vsm-read-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() {
        // The overload with an error code keeps a failed cleanup from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name, const std::string& content) const {
        std::string at = path + "/" + name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is returned.
        std::ofstream(at, std::ios::binary) << content;
        return at;
    }
    std::string path;
};

}  // namespace

// The size limit is a reason like any other: a file one byte over it is
// something there that cannot be read, never a missing file.
TEST(FileRead, TheLimitIsReadAtItsSizeAndRefusedOneByteOver) {
    Scratch scratch;
    std::string atLimit = scratch.file("ten", "0123456789");
    std::string content, reason;
    EXPECT_EQ(readFileWhole(atLimit, content, 10, &reason), FileRead::Read);
    EXPECT_EQ(content, "0123456789");
    std::string over = scratch.file("eleven", "0123456789A");
    // A marker that shows a refused read leaves the caller's text alone.
    content = "kept";
    EXPECT_EQ(readFileWhole(over, content, 10, &reason), FileRead::Unreadable);
    EXPECT_EQ(reason, "is 11 bytes long, more than the 10 bytes vsm reads");
    EXPECT_EQ(content, "kept");
    // 3 << 20 is 3145728 bytes and the limit 2 << 20 is 2097152; the message gives the limit as 2
    // MiB, whereas the limit of 10 above is given in bytes.
    EXPECT_EQ(readFileWhole(scratch.file("big", std::string(3 << 20, 'x')), content, 2 << 20, &reason),
              FileRead::Unreadable);
    EXPECT_EQ(reason, "is 3145728 bytes long, more than the 2 MiB vsm reads");
}

// Only a path that leads to nothing at all is missing; whatever stands there
// and is no readable regular file is named for what it is.
TEST(FileRead, WhatStandsAtThePathIsNamed) {
    Scratch scratch;
    std::string folder = scratch.path + "/folder";
    fs::create_directory(folder);
    std::string fifo = scratch.path + "/fifo";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string dangling = scratch.path + "/dangling";
    fs::create_symlink(scratch.path + "/nowhere", dangling);
    std::string linked = scratch.path + "/linked";
    fs::create_symlink(scratch.file("real", "text"), linked);
    std::string socketPath = scratch.path + "/socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // `bind` alone creates the socket file; nothing has to listen on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        FileRead expected;
        std::string reason;
    } cases[] = {
        {scratch.path + "/absent", FileRead::Missing, ""},
        {scratch.path + "/absent-folder/file", FileRead::Missing, ""},
        {linked, FileRead::Read, ""},
        {folder, FileRead::Unreadable, "is a folder"},
        {"/dev/zero", FileRead::Unreadable, "is a character device"},
        {fifo, FileRead::Unreadable, "is a FIFO"},
        {dangling, FileRead::Unreadable, "is a symbolic link to a file that does not exist"},
        {socketPath, FileRead::Unreadable, "is a socket"},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case, so the empty reason expected for Read and Missing cannot be
        // a leftover from the case before.
        std::string content, reason;
        EXPECT_EQ(readFileWhole(c.path, content, 1 << 20, &reason), c.expected) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    ::close(fd);
}
