#include "cli/CLI.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <iostream>
#include <unistd.h>

namespace vesk {

std::optional<std::string> CLI::tryReadFile(const std::string& path) {
    // A folder opens but cannot be read, so failing reads count as "could not open" too:
    // an unreadable path must never pass for an empty source.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    bool ok = fd >= 0;
    struct stat info;
    if (ok && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        text.reserve(static_cast<size_t>(info.st_size)); // one allocation for the usual case
    while (ok) {
        char buffer[1 << 16];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        std::cerr << "Error: could not open file '" << path << "'" << std::endl;
        return std::nullopt;
    }
    return text;
}

std::string CLI::readFile(const std::string& path) { return tryReadFile(path).value_or(std::string()); }

} // namespace vesk
