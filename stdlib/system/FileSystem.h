#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace vesk::stdlib {

// Whole-file reads and writes, byte for byte, behind the filesystem module.
class FileSystem {
public:
    // Whole-file reads stop here: what is larger is refused rather than filling memory.
    static constexpr uint64_t MAX_READ_BYTES = uint64_t(1) << 30;

    // Every byte of the file; "" when it cannot be opened (errno says why) and for a directory.
    // A read error ends the copy and the bytes read so far are the result. Throws
    // std::runtime_error, saying why, for a file that is not regular (a FIFO or a device may
    // never end) and for one larger than MAX_READ_BYTES.
    static std::string readFile(const std::string& path);
    // Writes `content` as the whole file, synced to the disk. A new file, and a regular file
    // of the writer's own with no other link, is replaced only once the new content is
    // completely written, so a failed write (a full disk, a size limit) answers false and
    // leaves the old content, and a reader sees the old or the new content whole, whatever
    // other writers do meanwhile. Any other file (another user's, one with hard links or extra
    // attributes, a device, a FIFO, one in a folder that takes no new file) is written in
    // place, so its owner and links stay.
    static bool writeFile(const std::string& path, const std::string& content);
    // True when the path can be opened for reading (a readable directory counts).
    static bool exists(const std::string& path);
    // Removes a file, a symbolic link or an empty directory; false when nothing was removed.
    static bool remove(const std::string& path);

private:
    static bool writeInPlace(const std::string& path, const std::string& content);
    // Writes `content` through `fd` (truncated first when asked), syncs and closes it.
    static bool writeThrough(int fd, const std::string& content, bool truncate);
    static bool replaceWhole(const std::string& target, const std::string& content, const struct stat* old);
};

} // namespace vesk::stdlib
