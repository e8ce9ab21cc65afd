/*
 * Carries stream input and output over one descriptor through two separate fixed buffers. Reads
 * refill the input buffer in underflow, except that large requests bypass it once it is empty.
 * Writes collect in the output buffer until it is full, synced or destroyed, and large ones go out
 * directly after a flush. The descriptor is not closed here, so its owner must keep it open until
 * the destructor has flushed.
 */
#include "editor/protocol/FdStreamBuf.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vesk::editor {

FdStreamBuf::FdStreamBuf(int fd) : fd(fd) {
    // An empty get area makes the first read go to underflow.
    setg(input.data(), input.data(), input.data());
    setp(output.data(), output.data() + output.size());
}

FdStreamBuf::~FdStreamBuf() { flushOutput(); }

FdStreamBuf::int_type FdStreamBuf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    while (true) {
        ssize_t got = ::read(fd, input.data(), input.size());
        if (got > 0) {
            setg(input.data(), input.data(), input.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got < 0 && errno == EINTR)
            continue;
        return traits_type::eof();
    }
}

std::streamsize FdStreamBuf::xsgetn(char* target, std::streamsize count) {
    std::streamsize done = 0;
    // Buffered bytes first, then large remainders straight into the caller's memory.
    while (done < count) {
        std::streamsize buffered = egptr() - gptr();
        if (buffered > 0) {
            std::streamsize take = std::min(buffered, count - done);
            std::memcpy(target + done, gptr(), size_t(take));
            gbump(int(take));
            done += take;
            continue;
        }
        // Reached only with the input buffer drained, so reading past it cannot reorder bytes.
        // Smaller remainders go through underflow, which may read ahead for later calls.
        if (count - done >= std::streamsize(input.size())) {
            ssize_t got = ::read(fd, target + done, size_t(count - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
            continue;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
    }
    return done;
}

bool FdStreamBuf::writeAll(const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write may take only part of the data, so the loop advances and goes on with the rest.
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool FdStreamBuf::flushOutput() {
    bool ok = writeAll(pbase(), size_t(pptr() - pbase()));
    // The put area is emptied even after a failure; otherwise a full buffer would stay full and
    // the same bytes would be tried again.
    setp(output.data(), output.data() + output.size());
    return ok;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    if (!flushOutput())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize count) {
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), data, size_t(count));
        pbump(int(count));
        return count;
    }
    // Pending bytes must leave before the new data, or the peer would get them out of order.
    if (!flushOutput() || !writeAll(data, size_t(count)))
        return 0;
    return count;
}

int FdStreamBuf::sync() { return flushOutput() ? 0 : -1; }

} // namespace vesk::editor
