#include "stdlib/net/FileBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vesk::stdlib {

std::shared_ptr<FileBody> FileBody::open(const std::string& path) {
    // Non-blocking so that a pipe slipped in at the last moment cannot hold the opener.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) return nullptr;
    struct stat status {};
    bool statted = ::fstat(fd, &status) == 0;
    if (!statted || !S_ISREG(status.st_mode)) {
        int error = statted ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // A file that opens but cannot be read (a device's memory, a failing disk) is refused
    // here, while an error can still be answered, rather than cut short after its head.
    char first;
    ssize_t probe;
    do probe = ::pread(fd, &first, 1, 0);
    while (probe < 0 && errno == EINTR);
    if (probe < 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return std::shared_ptr<FileBody>(new FileBody(fd, uint64_t(status.st_size)));
}

FileBody::~FileBody() { ::close(fd); }

bool FileBody::readAt(uint64_t offset, size_t capacity, std::string& out) const {
    out.clear();
    if (offset >= length) return true;
    size_t wanted = size_t(std::min<uint64_t>(capacity, length - offset));
    out.resize(wanted);
    size_t got = 0;
    while (got < wanted) {
        ssize_t count = ::pread(fd, out.data() + got, wanted - got, off_t(offset + got));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            out.resize(got);
            return false;
        }
        got += size_t(count);
    }
    return true;
}

} // namespace vesk::stdlib
