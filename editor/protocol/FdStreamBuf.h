#pragma once

#include <array>
#include <streambuf>

namespace vesk::editor {

// A stream buffer over one file descriptor, read or written with the system calls directly,
// so that it shares no buffer with the C and C++ standard streams. Interrupted calls are
// retried; a failed write drops the pending bytes (the reader then sees the peer gone).
class FdStreamBuf : public std::streambuf {
public:
    explicit FdStreamBuf(int fd);
    ~FdStreamBuf() override;
    FdStreamBuf(const FdStreamBuf&) = delete;
    FdStreamBuf& operator=(const FdStreamBuf&) = delete;

    // The descriptor read or written, for waiting on it beside others.
    int descriptor() const { return fd; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* target, std::streamsize count) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool writeAll(const char* data, size_t size);
    bool flushOutput();

    int fd;
    std::array<char, 64 * 1024> input{};
    std::array<char, 64 * 1024> output{};
};

} // namespace vesk::editor
