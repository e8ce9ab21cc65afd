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
    // Creates or truncates the file and writes `content`. False when the file cannot be opened
    // or when any write, or the final close, fails (a full disk, /dev/full).
    static bool writeFile(const std::string& path, const std::string& content);
    // True when the path can be opened for reading (a readable directory counts).
    static bool exists(const std::string& path);
    // Removes a file, a symbolic link or an empty directory; false when nothing was removed.
    static bool remove(const std::string& path);
};

} // namespace vesk::stdlib
