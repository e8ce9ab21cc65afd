#pragma once

#include <string>

namespace vesk::stdlib {

// Whole-file reads and writes, byte for byte, behind the filesystem module.
class FileSystem {
public:
    // Every byte of the file; "" when it cannot be opened. A read error ends the copy and the
    // bytes read so far are the result.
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
