#pragma once

#include <string>

namespace vesk {

// Which files a whole-file write may go to.
enum class WriteTarget {
    AnyFile,     // also a device or a FIFO, written as it is
    RegularOnly, // a source file written back: anything else is refused, untouched
};

// Writes `content` as the whole file at path, synced to the disk, as every writer of whole
// files does (the filesystem module, `vesk fmt --write`). A new file, and a regular file of
// the writer's own with no other link and no extra attributes, is replaced only once the new
// content is completely written, so a failed write (a full disk, a size limit) leaves the old
// content, and a reader sees the old or the new content whole, whatever other writers do
// meanwhile. Any other file (another user's, one with hard links or extra attributes, one in
// a folder that takes no new file, a device) is written in place through the file itself, so
// its owner, mode and links stay, and a file the writer may not write is never changed.
// Through a symbolic link the file it names is written and the link stays.
// False, with the reason in failure, when the content could not be written.
struct WriteFailure {
    std::string reason;       // the system's words for what failed
    bool openRefused = false; // the file itself would not open for writing, so it is unchanged
};
bool writeWholeFile(const std::string& path, const std::string& content, WriteTarget target, WriteFailure& failure);

} // namespace vesk
