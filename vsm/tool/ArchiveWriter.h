#pragma once

#include "vsm/tool/Sha256.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm {

// Writes a .vsm archive front to back in one pass. A file is read in pieces
// twice (once for the CRC-32 that its header holds, once to copy it), so
// memory does not grow with the size of what is packed. The bytes go to a
// file descriptor, or nowhere when it is -1 (a dry run), and are digested on
// the way, so the checksum needs no second reading of the archive.
class ArchiveWriter {
public:
    static constexpr size_t MAX_ENTRIES = 65535;
    // Every size and offset of the format is a 32-bit field.
    static constexpr uint64_t MAX_OFFSET = 0xFFFFFFFFull;

    explicit ArchiveWriter(int fd) : fd_(fd) {}

    struct PlannedFile {
        std::string name;
        uint64_t size;
    };
    // The bytes of an archive holding files of these names and sizes.
    static uint64_t archiveBytes(const std::vector<PlannedFile>& files);
    // False with `error` when such an archive would pass the format's limits,
    // so that a project too large is refused before a byte of it is read.
    static bool fits(const std::vector<PlannedFile>& files, std::string* error);

    // Each returns false with `error` on anything the format cannot hold or
    // the output refuses; the archive is then unusable.
    bool addBytes(const std::string& name, const uint8_t* data, size_t size, std::string* error);
    // The file's size is checked against the format's limits before a byte
    // of it is read; a file that changes while it is packed is refused.
    bool addFile(const std::string& name, const std::filesystem::path& source, std::string* error);
    bool finish(std::string* error);

    uint64_t size() const { return offset_; }
    // "sha256:" and the digest of every byte written; complete after finish.
    const std::string& checksum() const { return checksum_; }

private:
    struct Written {
        std::string name;
        uint32_t crc;
        uint32_t size;
        uint32_t offset;
    };

    bool emit(const void* data, size_t size, std::string* error);
    bool startEntry(const std::string& name, uint32_t crc, uint64_t size, std::string* error);

    int fd_;
    uint64_t offset_ = 0;
    Sha256 sha_;
    std::vector<Written> written_;
    std::vector<uint8_t> buffer_;
    std::string checksum_;
};

}  // namespace vsm
