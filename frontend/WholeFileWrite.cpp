#include "frontend/WholeFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vesk {

namespace {

// Records why the last call failed (before any clean-up call changes errno); always false.
bool failed(WriteFailure& error) {
    error.reason = std::strerror(errno);
    return false;
}

bool refused(WriteFailure& error) {
    error.openRefused = true;
    return failed(error);
}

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
        if (wrote == 0) errno = ENOSPC;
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

// A disk that is full or a limit that is reached: writing in place would then lose the content.
bool outOfRoom(int failure) { return failure == ENOSPC || failure == EDQUOT || failure == EFBIG; }

// How often a writer looks again at a file that another writer replaced while it looked.
constexpr int MAX_LOOKS = 100;

// Writes `content` through `fd` over what the file held, syncs and closes it. A regular file
// first gets room for the new content, so a full disk leaves the old content as it was, and
// is cut to the new length only once every byte is written.
bool writeThrough(int fd, const std::string& content, WriteFailure& error) {
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool ok = true;
    if (regular && content.size() > uint64_t(info.st_size) &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(content.size())) != 0 && outOfRoom(errno))
        ok = failed(error);
    if (ok && !writeAll(fd, content)) ok = failed(error);
    if (ok && regular && ::ftruncate(fd, off_t(content.size())) != 0) ok = failed(error);
    if (ok && !synced(fd)) ok = failed(error);
    if (::close(fd) != 0 && errno != EINTR && ok) ok = failed(error);
    return ok;
}

bool writeInPlace(const std::string& path, const std::string& content, WriteTarget target, WriteFailure& error) {
    // An existing file is opened without O_CREAT, which a sticky folder with protected regular
    // files refuses for another user's file even where the file itself may be written. A file
    // that must be regular is opened without waiting, so a FIFO is refused, not waited on.
    const int wait = target == WriteTarget::RegularOnly ? O_NONBLOCK : 0;
    int fd = openPath(path, O_WRONLY | wait);
    if (fd < 0 && errno == ENOENT) fd = openPath(path, O_WRONLY | O_CREAT | wait, 0666);
    if (fd < 0) return refused(error);
    struct stat info {};
    if (target == WriteTarget::RegularOnly && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        error = {"not a regular file", true};
        return false;
    }
    return writeThrough(fd, content, error);
}

// The new content goes to a fresh file beside the target, which takes the target's name only
// once every byte is written, synced and the file closed: a full disk, a size limit or a
// crash leaves the old content as it was and no partial file behind. Where the new file
// cannot be made to look like the old one, or cannot take its name, the old file is written
// in place instead.
bool replaceWhole(const std::string& path, const std::string& content, const struct stat* old, WriteTarget target,
                  WriteFailure& error) {
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = siblingName(path);
        // 0666 less the umask, as a file the plain open would create.
        fd = openPath(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // A folder that takes no new file while the file itself may be written (no permission,
        // /proc): the file is written in place. Not on a full disk, where that loses the content.
        if (old && !outOfRoom(errno)) return writeInPlace(path, content, target, error);
        return failed(error);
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
            return writeInPlace(path, content, target, error);
        }
    }
    bool ok = writeAll(fd, content) && synced(fd);
    int failure = errno;
    if (::close(fd) != 0 && errno != EINTR && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    if (ok) failure = errno;
    ::unlink(temporary.c_str());
    // Written but not renamed (the folder refuses it): in place, as long as the disk had room.
    if (ok && old && !outOfRoom(failure)) return writeInPlace(path, content, target, error);
    errno = failure;
    return failed(error);
}

} // namespace

bool writeWholeFile(const std::string& path, const std::string& content, WriteTarget target, WriteFailure& error) {
    // A path with a NUL byte inside names no file (it would silently name a shorter one).
    if (path.empty() || path.find('\0') != std::string::npos) {
        error = {"not a file name", true};
        return false;
    }
    // Another writer may replace the file, or first make it, between two looks at it: what
    // that writer did is no reason to write in place, so the decision is taken again.
    std::string real = path;
    for (int look = 0; look < MAX_LOOKS; ++look) {
        struct stat old {};
        if (::stat(path.c_str(), &old) != 0) {
            int failure = errno;
            struct stat link {};
            bool named = ::lstat(path.c_str(), &link) == 0;
            if (failure == ENOENT && !named && errno == ENOENT) return replaceWhole(path, content, nullptr, target, error);
            if (failure == ENOENT && named && !S_ISLNK(link.st_mode)) continue; // made by another writer just now
            // A dangling link, or a path that cannot be examined, is opened as it is.
            return writeInPlace(path, content, target, error);
        }
        if (!S_ISREG(old.st_mode)) {
            if (target == WriteTarget::AnyFile) return writeInPlace(path, content, target, error); // a device, a FIFO
            error = {S_ISDIR(old.st_mode) ? "is a directory" : "not a regular file", true};
            return false;
        }
        // Through a symbolic link the file it names is replaced, and the link stays.
        real = path;
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
        // A file the process may not write stays as it is, though its folder takes new files.
        int fd = openPath(real, O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT) continue; // gone between the looks
            return refused(error);
        }
        // The decision is taken on the very file opened: links counted on it, and when it is
        // to be written in place, written through this descriptor, never a file that has
        // taken its name since.
        struct stat current {};
        if (::fstat(fd, &current) != 0 || !S_ISREG(current.st_mode) || current.st_nlink == 0) {
            ::close(fd); // replaced by another writer as it was opened
            continue;
        }
        if (!replaceable(fd, current)) return writeThrough(fd, content, error);
        ::close(fd);
        return replaceWhole(real, content, &current, target, error);
    }
    // Replaced over and over while it looked: this content replaces the file like the others'.
    return replaceWhole(real, content, nullptr, target, error);
}

} // namespace vesk
