#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace vsm {

// Writes `content` to a temporary file beside `path`, checks the write and the
// close, then renames it over `path`. On failure the old file is untouched,
// the temporary file is removed and `error` (when given) says why.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);

// The same for content written piece by piece: a temporary file beside `path`
// (".<name>.tmp-XXXXXX") that takes its place only at commit. A writer
// destroyed without a commit removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path) : path_(std::move(path)) {}
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(std::string* error = nullptr);
    int fd() const { return fd_; }
    bool write(const char* data, size_t size, std::string* error = nullptr);
    // Flushes the data to disk, closes the file and renames it over `path`.
    bool commit(std::string* error = nullptr);

private:
    bool abandon(std::string* error, const std::string& what, int code);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
};

// Whether the open file `fd` is still the file that `path` names (not removed or
// replaced since it was opened): a lock taken on a file counts only then.
bool isFileAt(int fd, const std::string& path);

// The largest manifest, lockfile or credentials file read: far above any real one
// (a lockfile entry takes some 200 bytes), yet it keeps a runaway file from
// taking all memory.
constexpr uint64_t MAX_PROJECT_FILE_BYTES = 256ull << 20;

// What came of reading a whole file: read, nothing at the path, or something
// there that cannot be read (a folder, a device, a file over the limit, ...).
enum class FileRead { Read, Missing, Unreadable };

// Reads a whole regular file (a link to one counts) of at most `maxBytes` bytes. A folder,
// a device, a FIFO or a socket is never read, so /dev/zero or a pipe cannot make the
// reader run forever. When the file is Unreadable, `reason` (when given) says why in a
// few words that follow the file's name ("is a folder").
FileRead readFileWhole(const std::string& path, std::string& content, uint64_t maxBytes = MAX_PROJECT_FILE_BYTES,
                       std::string* reason = nullptr);

// The same, true only when the file was read.
bool readWholeFile(const std::string& path, std::string& content, uint64_t maxBytes = MAX_PROJECT_FILE_BYTES);

}  // namespace vsm
