#include "frontend/SourceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

bool readSourceFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        error = "is a directory";
        ok = false;
    } else if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // The usual case: straight into the text, sized once (no large buffer for the stack to
        // fault in at every start).
        size_t expected = static_cast<size_t>(info.st_size), filled = 0;
        text.resize(expected);
        while (filled < expected) {
            ssize_t n = ::read(fd, text.data() + filled, expected - filled);
            if (n > 0) {
                filled += static_cast<size_t>(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                error = std::strerror(errno);
                ok = false;
                break;
            }
        }
        text.resize(filled);
    }
    // Whatever remains: a file that grew since, or input whose size is not known in advance.
    char buffer[4096];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

} // namespace vesk
