/*
 * Replaces a file by building its new contents in a temporary neighbour and renaming that over the
 * target. The steps depend on their order: resolve links, check the target, create the temporary
 * file, copy owner and mode, write, sync, close, rename. A failure after creation removes the
 * temporary file and leaves the target untouched.
 */
#include "cli/format/FileText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::fmt {

namespace {

// Reads errno, so it must run before any other call that could overwrite it.
std::string systemError() { return std::strerror(errno); }

// Owns one descriptor and closes it on every way out; copying is deleted so that two objects
// cannot close the same number.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool closeChecked()
    {
        // The member is cleared first, so the destructor does not close the descriptor a second
        // time, even when this close reports an error.
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // write may accept fewer bytes than asked, so each round continues at done; an interrupted
        // call is repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file that a write must replace: the final target when path is a symbolic link.
std::string replacementTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist yet; the path is then used as given, so a new
    // file can be created.
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

} // namespace

bool replaceFileText(const std::string& path, const std::string& text, std::string& error)
{
    const std::string target = replacementTarget(path);
    // Only a regular file is replaced: renaming over a device or a pipe would destroy it.
    struct stat original {};
    const bool existed = ::stat(target.c_str(), &original) == 0;
    if (existed && !S_ISREG(original.st_mode)) {
        error = "not a regular file";
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // For "src/a.txt" this gives "src/.a.txt.XXXXXX", and mkostemp fills in the X's in place.
    // Staying in the target's folder matters because rename cannot cross file systems.
    std::string temporary = folder + "." + name + ".XXXXXX";

    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        error = systemError();
        return false;
    }
    auto fail = [&] {
        // The reason is saved before unlink, which may change errno.
        error = systemError();
        ::unlink(temporary.c_str());
        return false;
    };
    if (existed) {
        if (::fchown(file.get(), original.st_uid, original.st_gid) != 0) {
            // Only the owner's own files can be given away; keep going as the current user.
        }
        // Comes after fchown, since changing the owner can clear the set-user-ID and set-group-ID
        // bits. The mask drops the file type bits from st_mode.
        if (::fchmod(file.get(), original.st_mode & 07777) != 0)
            return fail();
    }
    // The data is synced before the rename gives it the target's name. Evaluation stops at the
    // first failing call, so errno still describes that one.
    if (!writeAll(file.get(), text) || ::fsync(file.get()) != 0 || !file.closeChecked())
        return fail();
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail();
    return true;
}

} // namespace vesk::fmt
