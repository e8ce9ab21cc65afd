#include "web/ProjectFiles.h"

#include "frontend/SourceFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

bool writeAll(int fd, const char* data, size_t size, std::string& error) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Fills a new file in the folder of `path` through `fill` and renames it over `path`. The new
// file is made by mkostemp (O_EXCL), so no link is ever followed; rename replaces whatever
// entry `path` was, a link included, and takes effect for readers all at once.
bool replaceFile(const std::filesystem::path& path, const std::function<bool(int, std::string&)>& fill,
                 std::string& error) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    // A name near the system's limit still leaves room for the marks around it.
    std::string temporary =
        (path.parent_path() / ("." + path.filename().string().substr(0, 200) + ".XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 || (error = std::strerror(errno), false);
    ok = ok && fill(fd, error);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace

bool writeTextFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    return replaceFile(path, [&text](int fd, std::string& reason) { return writeAll(fd, text.data(), text.size(), reason); },
                       error);
}

bool copyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool statted = ::fstat(in, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        error = statted ? "not a regular file" : std::strerror(errno);
        ::close(in);
        return false;
    }
    bool ok = replaceFile(
        target,
        [in](int out, std::string& reason) {
            char buffer[65536];
            while (true) {
                ssize_t got = ::read(in, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    reason = std::strerror(errno);
                    return false;
                }
                if (got == 0) return true;
                if (!writeAll(out, buffer, static_cast<size_t>(got), reason)) return false;
            }
        },
        error);
    ::close(in);
    return ok;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!readSourceFile(path.string(), text, error)) return std::nullopt;
    return text;
}

} // namespace vesk
