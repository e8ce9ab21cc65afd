/*
 * Writes a ZIP archive of uncompressed entries in one forward pass, hashing each byte as it goes
 * out. Each entry is a local header followed by its data, and finish() appends the central
 * directory built from the entries recorded on the way. Everything passes through emit(), which
 * keeps the offset and the SHA-256 in step with the output; with a negative descriptor it only
 * counts and hashes. Add all entries before finish(), and abandon the archive after a failure,
 * because part of an entry may already be out.
 */
#include "vsm/tool/ArchiveWriter.h"

#include "vsm/tool/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vsm {

namespace {

// put32 writes the low byte first, so this one appears in the archive as 50 4B 03 04, which begins
// with "PK".
constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr uint32_t END_SIGNATURE = 0x06054B50;
constexpr size_t CHUNK_BYTES = 1 << 20;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Little-endian, as ZIP requires: 0x1234 becomes the bytes 34 12. Bits above the lowest 16 are
// dropped, so callers check the range first.
void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Sizes of the fixed fields without names. They must equal what startEntry and finish write, or
// the size checks no longer match the real archive.
constexpr uint64_t LOCAL_HEADER_BYTES = 30;
constexpr uint64_t CENTRAL_HEADER_BYTES = 46;
constexpr uint64_t END_RECORD_BYTES = 22;

std::string tooLarge() { return "Package archive would exceed 4 GiB, the limit of the archive format."; }

std::string fileTooLarge(const std::string& name, uint64_t size) {
    return name + " is " + std::to_string(size) + " bytes; a package archive holds files of at most " +
           std::to_string(ArchiveWriter::MAX_OFFSET) + " bytes (4 GiB), the limit of its format.";
}

// Closes the descriptor on every way out.
struct FileHandle {
    int fd;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to `size` bytes at `offset`; -1 on a read error.
ssize_t readAt(int fd, uint8_t* data, size_t size, uint64_t offset) {
    for (;;) {
        // pread takes the offset explicitly, so addFile can read the file twice without seeking
        // back. A short read is returned as it is, and the caller continues from its own offset.
        ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

}  // namespace

// Each name counts twice, once in the local header and once in the directory. A single 10-byte
// file named "a.txt" takes 22 + 30 + 46 + 2 * 5 + 10 = 118 bytes.
uint64_t ArchiveWriter::archiveBytes(const std::vector<PlannedFile>& files) {
    uint64_t total = END_RECORD_BYTES;
    for (const PlannedFile& file : files)
        total += LOCAL_HEADER_BYTES + CENTRAL_HEADER_BYTES + 2 * uint64_t(file.name.size()) + file.size;
    return total;
}

bool ArchiveWriter::fits(const std::vector<PlannedFile>& files, std::string* error) {
    if (files.size() > MAX_ENTRIES)
        return fail(error, "Too many files for one package archive: " + std::to_string(files.size()) +
                               " (at most " + std::to_string(MAX_ENTRIES) + ")");
    // Each size is below 2^32 here, so the sum of at most 65,535 of them cannot overflow.
    for (const PlannedFile& file : files)
        if (file.size > MAX_OFFSET) return fail(error, fileTooLarge(file.name, file.size));
    if (archiveBytes(files) > MAX_OFFSET) return fail(error, tooLarge());
    return true;
}

bool ArchiveWriter::emit(const void* data, size_t size, std::string* error) {
    // The hash and offset advance before the write, also when there is no descriptor, so a run
    // without output arrives at the same offsets and checksum.
    sha_.update(static_cast<const uint8_t*>(data), size);
    offset_ += size;
    if (fd_ < 0) return true;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(error, std::string("cannot write the archive: ") + std::strerror(errno));
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ArchiveWriter::startEntry(const std::string& path, uint32_t crc, uint64_t size, std::string* error) {
    std::string name = path;
    // ZIP names use forward slashes. The replacement keeps the length, so size checks made on the
    // original name still hold.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (written_.size() >= MAX_ENTRIES)
        return fail(error, "Too many files for one package archive (at most " + std::to_string(MAX_ENTRIES) + ")");
    if (name.size() > 0xFFFF) return fail(error, "Archive entry name is too long: " + name.substr(0, 80) + "...");
    // Makes the 32-bit casts of size and offset below lossless. The directory is not counted yet;
    // finish() checks that.
    if (offset_ + LOCAL_HEADER_BYTES + name.size() + size > MAX_OFFSET) return fail(error, tooLarge());
    // Recorded before emit moves offset_, because the directory must point to the start of this
    // header.
    written_.push_back({name, crc, static_cast<uint32_t>(size), static_cast<uint32_t>(offset_)});
    std::string header;
    put32(header, LOCAL_SIGNATURE);
    put16(header, 10);  // version needed: 1.0
    for (int i = 0; i < 4; ++i) put16(header, 0);  // flags, method (stored), time, date
    put32(header, crc);
    put32(header, static_cast<uint32_t>(size));
    put32(header, static_cast<uint32_t>(size));
    put16(header, static_cast<uint32_t>(name.size()));
    put16(header, 0);
    header += name;
    return emit(header.data(), header.size(), error);
}

bool ArchiveWriter::addBytes(const std::string& name, const uint8_t* data, size_t size, std::string* error) {
    // The data follows only if the header was accepted and written.
    return startEntry(name, crc32(data, size), size, error) && emit(data, size, error);
}

bool ArchiveWriter::addFile(const std::string& name, const std::filesystem::path& source, std::string* error) {
    // Non-blocking, so that a FIFO put in a file's place cannot stall the open.
    FileHandle file{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return fail(error, "Cannot read " + name + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(error, "Cannot read " + name + ": it is not a regular file.");
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > MAX_OFFSET) return fail(error, fileTooLarge(name, size));
    // startEntry repeats this test, but here it spares reading a whole large file that cannot fit.
    if (offset_ + LOCAL_HEADER_BYTES + name.size() + size > MAX_OFFSET) return fail(error, tooLarge());

    if (buffer_.empty()) buffer_.resize(CHUNK_BYTES);
    auto changed = [&] { return fail(error, name + " changed while it was being packed; package it again."); };
    auto unreadable = [&] { return fail(error, "Cannot read " + name + ": " + std::strerror(errno)); };
    // The header comes first and holds the CRC-32, so the file is read once for it.
    uint32_t crc = 0;
    uint64_t seen = 0;
    for (;;) {
        ssize_t got = readAt(file.fd, buffer_.data(), buffer_.size(), seen);
        if (got < 0) return unreadable();
        if (got == 0) break;
        crc = crc32(buffer_.data(), static_cast<size_t>(got), crc);
        seen += static_cast<uint64_t>(got);
        // Stops as soon as the file has grown past its first size; otherwise a file that keeps
        // growing could hold the loop indefinitely.
        if (seen > size) return changed();
    }
    if (seen != size) return changed();
    if (!startEntry(name, crc, size, error)) return false;
    uint32_t copied = 0;
    for (uint64_t at = 0; at < size;) {
        // Never asks for more than the size promised in the header, even if the file has grown
        // since. For 2,500,000 bytes and a buffer of 1,048,576, the last request is for at most
        // 402,848.
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), size - at));
        ssize_t got = readAt(file.fd, buffer_.data(), want, at);
        if (got < 0) return unreadable();
        if (got == 0) return changed();
        copied = crc32(buffer_.data(), static_cast<size_t>(got), copied);
        if (!emit(buffer_.data(), static_cast<size_t>(got), error)) return false;
        at += static_cast<uint64_t>(got);
    }
    // Catches content that changed between the two reads while the length stayed the same. The
    // header already holds the first CRC and cannot be corrected.
    if (copied != crc) return changed();
    return true;
}

// Builds the directory in memory, since the end record needs its size and start. With no entries
// the archive is just the 22-byte end record.
bool ArchiveWriter::finish(std::string* error) {
    uint64_t directoryStart = offset_;
    std::string directory;
    for (const Written& entry : written_) {
        put32(directory, CENTRAL_SIGNATURE);
        put16(directory, 20);  // made by: ZIP 2.0, MS-DOS
        put16(directory, 10);
        for (int i = 0; i < 4; ++i) put16(directory, 0);  // flags, method, time, date
        put32(directory, entry.crc);
        put32(directory, entry.size);
        put32(directory, entry.size);
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        for (int i = 0; i < 4; ++i) put16(directory, 0);  // extra, comment, disk, internal attributes
        put32(directory, 0);                             // external attributes
        put32(directory, entry.offset);
        directory += entry.name;
    }
    if (directoryStart + directory.size() + END_RECORD_BYTES > MAX_OFFSET) return fail(error, tooLarge());
    // Taken before the end record is appended to the same string, which would otherwise be counted
    // as part of the directory.
    uint32_t directorySize = static_cast<uint32_t>(directory.size());
    put32(directory, END_SIGNATURE);
    put16(directory, 0);
    put16(directory, 0);
    // The entry count is stored twice, for this disk and for the whole archive. It fits 16 bits
    // because startEntry refuses entries past the limit.
    put16(directory, static_cast<uint32_t>(written_.size()));
    put16(directory, static_cast<uint32_t>(written_.size()));
    put32(directory, directorySize);
    put32(directory, static_cast<uint32_t>(directoryStart));
    put16(directory, 0);
    if (!emit(directory.data(), directory.size(), error)) return false;
    // Only now has the last byte been hashed, so the checksum covers the whole archive, end record
    // included.
    checksum_ = "sha256:" + sha_.finalize();
    return true;
}

}  // namespace vsm
