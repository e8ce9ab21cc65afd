#include "stdlib/system/FileSystem.h"

#include "frontend/WholeFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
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

} // namespace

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
    WriteFailure failure;
    return usablePath(path) && writeWholeFile(path, content, WriteTarget::AnyFile, failure);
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
