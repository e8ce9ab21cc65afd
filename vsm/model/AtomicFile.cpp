/*
 * Replaces files by filling a temporary neighbour and renaming it over the target, and reads
 * regular files whole up to a size limit. A writer must be opened first, then written to as often
 * as needed, then committed. Its descriptor and temporary path record what is still to be cleaned
 * up: abandon clears both after a failed write or commit, and the destructor handles whatever is
 * left. The reading functions share no state with the writer and report through FileRead and a
 * reason text.
 */
#include "vsm/model/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vsm {

namespace {

// Returns false in every case, so that callers can report and return in one statement. The error
// code is a parameter because cleanup calls made before this one may change errno.
bool failWith(std::string* error, const std::string& what, const std::string& path, int code) {
    if (error) *error = what + " " + path + ": " + std::strerror(code);
    return false;
}

}  // namespace

// Does nothing after a commit or an abandon, since both leave fd_ at -1 and temp_ empty.
AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

// The caller passes errno by value, so the close and unlink here cannot replace the code that gets
// reported. Resetting both fields keeps the destructor from closing or unlinking again.
bool AtomicFileWriter::abandon(std::string* error, const std::string& what, int code) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return failWith(error, what, path_, code);
}

bool AtomicFileWriter::open(std::string* error) {
    std::filesystem::path target(path_);
    std::filesystem::path folder = target.parent_path();
    // The temporary file must lie in the target's folder, because rename cannot move a file to
    // another file system. A bare name has an empty parent path: "a.toml" gives
    // "./.a.toml.tmp-XXXXXX".
    std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/." +
                          target.filename().string() + ".tmp-XXXXXX";
    // mkstemp overwrites the X characters in the buffer it is given, so `pattern` holds the real
    // name afterwards.
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) return failWith(error, "cannot create a temporary file for", path_, errno);
    temp_ = pattern;

    // Keep the permission bits of the regular file we replace; new files, and files that
    // replace a link to a device or a FIFO (whose bits are no file's), get 0666 less umask.
    struct stat existing {};
    mode_t mode = 0666;
    if (stat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;
    else {
        // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask
        // of 022 turns 0666 into 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    // mkstemp creates the file with mode 0600, and fchmod ignores the umask, which is why the mask
    // was applied by hand above.
    fchmod(fd_, mode);
    return true;
}

// One call may take fewer bytes than asked for, so the loop moves on by what was written until
// nothing is left. A size of 0 succeeds without a call.
bool AtomicFileWriter::write(const char* data, size_t size, std::string* error) {
    while (size > 0) {
        ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return abandon(error, "cannot write", errno);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The order matters: the data is synced and the file closed before the rename, so an error from
// either step leaves the old file in place.
bool AtomicFileWriter::commit(std::string* error) {
    // EINVAL means that the descriptor does not support syncing, which is not counted as a failed
    // write.
    if (::fsync(fd_) != 0 && errno != EINVAL) return abandon(error, "cannot write", errno);
    int fd = fd_;
    // Cleared before the close, so that abandon does not close the same descriptor number a second
    // time when close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) return abandon(error, "cannot write", errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return abandon(error, "cannot replace", errno);
    // The temporary name is gone after the rename, so the destructor must not unlink it.
    temp_.clear();
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    AtomicFileWriter file(path);
    return file.open(error) && file.write(content.data(), content.size(), error) && file.commit(error);
}

// Device and inode together identify a file. lstat does not follow links, so a symbolic link at
// `path` counts as a different file even when it leads to the open one.
bool isFileAt(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

namespace {

// Whole mebibytes are shortened: 268435456 gives "256 MiB", while 1572864, one and a half, stays
// "1572864 bytes".
std::string sizeText(uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// What a file that is not a regular one is, for a message.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode)) return "is a character device";
    if (S_ISBLK(mode)) return "is a block device";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

FileRead unreadable(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return FileRead::Unreadable;
}

}  // namespace

FileRead readFileWhole(const std::string& path, std::string& content, uint64_t maxBytes, std::string* reason) {
    // Non-blocking, so that opening a FIFO without a writer does not wait; fstat then
    // refuses everything but a regular file before a byte is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved first, because the lstat and stat calls below may overwrite errno.
        int code = errno;
        struct stat link {};
        // Nothing at all is a missing file; a link that leads nowhere is something there.
        if (code == ENOENT && ::lstat(path.c_str(), &link) != 0) return FileRead::Missing;
        if (code == ENOENT) return unreadable(reason, "is a symbolic link to a file that does not exist");
        // Some kinds of file, such as sockets, already fail to open; naming the kind tells more
        // than the system's error text.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return unreadable(reason, kindOf(target.st_mode));
        return unreadable(reason, std::string("cannot be opened: ") + std::strerror(code));
    }
    struct stat info {};
    std::string why;
    if (::fstat(fd, &info) != 0) why = std::string("cannot be examined: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) why = kindOf(info.st_mode);
    else if (uint64_t(info.st_size) > maxBytes)
        why = "is " + std::to_string(info.st_size) + " bytes long, more than the " + sizeText(maxBytes) +
              " vsm reads";
    if (!why.empty()) {
        ::close(fd);
        return unreadable(reason, why);
    }
    // Collected in a local string, so `content` keeps its old value unless the whole file was
    // read.
    std::string text;
    text.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return unreadable(reason, std::string("cannot be read: ") + std::strerror(code));
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (text.size() + size_t(got) > maxBytes) {
            ::close(fd);
            return unreadable(reason, "grew past the " + sizeText(maxBytes) + " vsm reads while it was read");
        }
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    content = std::move(text);
    return FileRead::Read;
}

bool readWholeFile(const std::string& path, std::string& content, uint64_t maxBytes) {
    return readFileWhole(path, content, maxBytes) == FileRead::Read;
}

}  // namespace vsm
