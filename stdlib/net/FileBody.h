#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vesk::stdlib {

// A file sent as an answer's body. The server reads it a piece at a time as the peer takes the
// answer, so an answer's memory does not grow with the file. The length is fixed when the file
// is opened: the answer announces it, and a file that shrinks meanwhile ends the answer early
// (the peer sees a body shorter than announced) rather than sending other bytes.
class FileBody {
public:
    // The regular file at `path`, opened for reading; null (with errno set) when it cannot be.
    static std::shared_ptr<FileBody> open(const std::string& path);
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;

    uint64_t size() const { return length; }
    // Up to `capacity` bytes from `offset` on (never past the announced length) into `out`;
    // false when the file ends before the length or cannot be read.
    bool readAt(uint64_t offset, size_t capacity, std::string& out) const;

private:
    FileBody(int fd, uint64_t length) : fd(fd), length(length) {}

    int fd;
    uint64_t length;
};

} // namespace vesk::stdlib
