#pragma once

#include <cstdint>
#include <string>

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
    // Writes `content` as the whole file, synced to the disk (see writeWholeFile): a file is
    // replaced whole where nobody could tell, else written in place, so its owner, mode and
    // links stay; a failed write leaves the old content where the file could be replaced.
    static bool writeFile(const std::string& path, const std::string& content);
    // True when the path can be opened for reading (a readable directory counts).
    static bool exists(const std::string& path);
    // Removes a file, a symbolic link or an empty directory; false when nothing was removed.
    static bool remove(const std::string& path);
};

} // namespace vesk::stdlib
