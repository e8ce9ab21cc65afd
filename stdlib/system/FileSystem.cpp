#include "stdlib/system/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vesk::stdlib {

namespace {

// Paths are handed to the platform as C strings: a path with a NUL byte inside names no file
// (it would silently name a shorter one).
bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

int openPath(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Every byte of `content` to `fd`; false at the first failed write (a full disk, a size limit).
bool writeAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

// A hidden name beside `path` in its folder, unlikely to be taken; the file's own name is
// shortened so the new name stays within the length a folder entry may have.
std::string siblingName(const std::string& path) {
    static thread_local std::mt19937_64 generator{std::random_device{}() ^ uint64_t(::getpid())};
    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string sibling = path.substr(0, nameStart) + ".";
    sibling.append(path, nameStart, std::min<size_t>(path.size() - nameStart, 200));
    sibling += '.';
    for (int i = 0; i < 8; ++i) sibling += DIGITS[generator() % 36];
    return sibling + ".part";
}

// Flushes a file to its device; files that cannot be synced (a FIFO, a terminal) need not be.
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Extended attributes other than the security label (ACLs, user attributes) would not pass
// to a new file.
bool hasOwnAttributes(int fd) {
    char names[4096];
    ssize_t size = ::flistxattr(fd, names, sizeof names);
    if (size < 0) return errno == ERANGE;
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1)
        if (std::strcmp(names + at, "security.selinux") != 0) return true;
    return false;
}

// Whether a new file put in place by rename would look the same as the old one to its users:
// the writer's own file, with no other name (a hard link would keep the old content) and no
// attributes that would be lost. Otherwise the file is written in place.
bool replaceable(int fd, const struct stat& old) {
    return S_ISREG(old.st_mode) && old.st_nlink == 1 && old.st_uid == ::geteuid() && !hasOwnAttributes(fd);
}

// How often a writer looks again at a file that another writer replaced while it looked.
constexpr int MAX_LOOKS = 100;

} // namespace

bool FileSystem::writeInPlace(const std::string& path, const std::string& content) {
    // An existing file is opened without O_CREAT, which a sticky folder with protected regular
    // files refuses for another user's file even where the file itself may be written.
    int fd = openPath(path, O_WRONLY | O_TRUNC);
    if (fd < 0 && errno == ENOENT) fd = openPath(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    return writeThrough(fd, content, false);
}

bool FileSystem::writeThrough(int fd, const std::string& content, bool truncate) {
    bool ok = (!truncate || ::ftruncate(fd, 0) == 0) && writeAll(fd, content) && synced(fd);
    if (::close(fd) != 0 && errno != EINTR) ok = false;
    return ok;
}

std::string FileSystem::readFile(const std::string& path) {
    std::string content;
    if (!usablePath(path)) return content;
    // Opened without waiting, so that a FIFO without a writer is refused, not waited on.
    int fd = openPath(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return content;
    struct stat info {};
    bool known = ::fstat(fd, &info) == 0;
    if (known && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw std::runtime_error("cannot read " + path + ": not a regular file (a FIFO or a device may never end)");
    }
    auto tooLarge = [&] {
        ::close(fd);
        throw std::runtime_error("cannot read " + path + ": larger than the limit of " +
                                 std::to_string(MAX_READ_BYTES) + " bytes");
    };
    size_t chunk = 64 * 1024;
    if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (uint64_t(info.st_size) > MAX_READ_BYTES) tooLarge();
        content.reserve(size_t(info.st_size));
        chunk = size_t(info.st_size) + 1; // one read for the whole file, one more to see its end
    }
    size_t used = 0;
    for (;;) {
        // A file that grows while it is read stops at the limit too.
        if (used + chunk > MAX_READ_BYTES + 1) chunk = MAX_READ_BYTES + 1 - used;
        if (content.size() < used + chunk) content.resize(used + chunk);
        ssize_t got = ::read(fd, content.data() + used, chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // end of file, or a read error that ends the copy
        used += size_t(got);
        if (used > MAX_READ_BYTES) tooLarge();
        chunk = 64 * 1024;
    }
    ::close(fd);
    content.resize(used);
    return content;
}

bool FileSystem::writeFile(const std::string& path, const std::string& content) {
    if (!usablePath(path)) return false;
    // Another writer may replace the file, or first make it, between two looks at it: what
    // that writer did is no reason to write in place, so the decision is taken again.
    std::string target = path;
    for (int look = 0; look < MAX_LOOKS; ++look) {
        struct stat old {};
        if (::stat(path.c_str(), &old) != 0) {
            int failure = errno;
            struct stat link {};
            bool named = ::lstat(path.c_str(), &link) == 0;
            if (failure == ENOENT && !named && errno == ENOENT) return replaceWhole(path, content, nullptr);
            if (failure == ENOENT && named && !S_ISLNK(link.st_mode)) continue; // made by another writer just now
            // A dangling link, or a path that cannot be examined, is opened as it is.
            return writeInPlace(path, content);
        }
        if (!S_ISREG(old.st_mode)) return writeInPlace(path, content); // a device, a FIFO
        // Through a symbolic link the file it names is replaced, and the link stays.
        target = path;
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        // A file the process may not write stays as it is, though its folder takes new files.
        int fd = openPath(target, O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT) continue; // gone between the looks
            return false;
        }
        // The decision is taken on the very file opened: links counted on it, and when it is
        // to be written in place, written through this descriptor, never a file that has
        // taken its name since.
        struct stat current {};
        if (::fstat(fd, &current) != 0 || !S_ISREG(current.st_mode)) {
            ::close(fd);
            continue;
        }
        if (current.st_nlink == 0) { // replaced by another writer as it was opened
            ::close(fd);
            continue;
        }
        if (!replaceable(fd, current)) return writeThrough(fd, content, true);
        ::close(fd);
        return replaceWhole(target, content, &current);
    }
    // Replaced over and over while it looked: this content replaces the file like the others'.
    return replaceWhole(target, content, nullptr);
}

// The new content goes to a fresh file beside the target, which takes the target's name only
// once every byte is written, synced and the file closed: a full disk, a size limit or a
// crash leaves the old content as it was and no partial file behind. Where the new file
// cannot be made to look like the old one, or cannot take its name, the old file is written
// in place instead.
bool FileSystem::replaceWhole(const std::string& target, const std::string& content, const struct stat* old) {
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = siblingName(target);
        // 0666 less the umask, as a file the plain open would create.
        fd = openPath(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // A folder that takes no new file while the file itself may be written (no permission,
        // /proc): the file is written in place. Not on a full disk, where that loses the content.
        if (old && errno != ENOSPC && errno != EDQUOT) return writeInPlace(target, content);
        return false;
    }
    if (old) {
        // The replacement keeps the old file's group and permissions (set after the group,
        // which may clear the set-group-ID bit).
        struct stat fresh {};
        bool same = ::fstat(fd, &fresh) == 0 &&
                    (fresh.st_gid == old->st_gid || ::fchown(fd, uid_t(-1), old->st_gid) == 0) &&
                    ::fchmod(fd, old->st_mode & 07777) == 0;
        if (!same) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return writeInPlace(target, content);
        }
    }
    bool ok = writeAll(fd, content) && synced(fd);
    if (::close(fd) != 0 && errno != EINTR) ok = false;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    int failure = errno;
    ::unlink(temporary.c_str());
    // Written but not renamed (the folder refuses it): in place, as long as the disk had room.
    if (ok && old && failure != ENOSPC && failure != EDQUOT) return writeInPlace(target, content);
    return false;
}

bool FileSystem::exists(const std::string& path) {
    if (!usablePath(path)) return false;
    // Non-blocking, so asking about a FIFO with no writer does not hang.
    int fd = openPath(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool FileSystem::remove(const std::string& path) {
    if (!usablePath(path)) return false;
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
}

} // namespace vesk::stdlib
