#include "vsm/tool/ProjectLock.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vsm {

namespace {

[[noreturn]] void cannotLock(const std::string& what, int code) {
    throw VsmException(ErrorCode::FileSystemError,
                       "Cannot " + what + " the project lock " + std::string(ProjectLock::FILE_NAME) + ": " +
                           std::strerror(code),
                       "vsm locks the project while it changes it, so that two runs never overwrite each other.",
                       ExitCode::GeneralFailure);
}

// The lock is only ever a plain file vsm makes; anything else standing at its
// name is said for what it is.
[[noreturn]] void notALockFile(const std::string& path) {
    struct stat info {};
    std::string what = "is not a regular file";
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) what = "is a symbolic link";
        else if (S_ISDIR(info.st_mode)) what = "is a folder";
    }
    throw VsmException(ErrorCode::FileSystemError,
                       "The project lock " + std::string(ProjectLock::FILE_NAME) + " " + what +
                           "; vsm locks the project only with a plain file of its own.",
                       "Move or remove " + std::string(ProjectLock::FILE_NAME) + " from the project folder, then run "
                       "the command again.",
                       ExitCode::GeneralFailure);
}

int lockOrWait(int fd, bool& announced) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (!announced) {
            announced = true;
            std::cout.flush();
            const char* label = "Blocking";
            if (Logger::instance().errorColor) std::cerr << "\x1b[1;36m" << label << "\x1b[0m ";
            else std::cerr << label << " ";
            std::cerr << "waiting for another vsm command to finish with this project (" << ProjectLock::FILE_NAME
                      << ")\n";
            std::cerr.flush();
        }
        if (::flock(fd, LOCK_EX) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// A temporary file of AtomicFile: "." + target name + ".tmp-" + six random characters.
bool isAbandonedTemporary(const std::string& file) {
    static const char* const TARGETS[] = {".vesk.toml.tmp-", ".vesk.lock.tmp-"};
    size_t tmp = file.rfind(".tmp-");
    if (file.size() < 2 || file[0] != '.' || tmp == std::string::npos || file.size() != tmp + 11) return false;
    for (const char* target : TARGETS)
        if (file.compare(0, tmp + 5, target) == 0) return true;
    // Package archives: ".<name>-<version>.vsm.tmp-XXXXXX".
    return tmp >= 5 && file.compare(tmp - 4, 4, ".vsm") == 0;
}

}  // namespace

ProjectLock::ProjectLock() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status("vesk.toml", ec))) return;
    fs::path absolute = fs::absolute(FILE_NAME, ec);
    std::string path = ec ? std::string(FILE_NAME) : absolute.string();
    bool announced = false;
    // The holder before us removes the file before it lets go, so the lock we
    // waited on may be on a file that no name leads to any more (or the name
    // may lead to a newer file that a third run created and locked meanwhile).
    // Such a lock excludes nobody: take the file the name leads to afresh.
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO)) notALockFile(path);
        if (fd < 0) cannotLock("open", errno);
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            ::close(fd);
            notALockFile(path);
        }
        if (int code = lockOrWait(fd, announced)) {
            ::close(fd);
            cannotLock("take", code);
        }
        if (isFileAt(fd, path)) {
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    path_ = std::move(path);
    removeAbandonedProjectTemporaries();
}

ProjectLock::~ProjectLock() {
    if (fd_ < 0) return;
    // Removed while still held: a run that waits on this file then finds it
    // gone and locks a new one, and never two runs hold the project at once.
    // Only a holder removes the file, so the name still leads to ours unless
    // someone else replaced it by hand; that file is then left alone.
    if (isFileAt(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);  // closing drops the lock
}

void removeAbandonedProjectTemporaries() {
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (!isAbandonedTemporary(it->path().filename().string())) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

}  // namespace vsm
