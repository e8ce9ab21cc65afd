#pragma once

#include "vsm/tool/ArchiveEntry.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm {

// .vsm archives: ZIP files of stored entries, with zero times so that the
// same files always give the same bytes.
class PackageArchive {
public:
    static constexpr size_t MAX_ENTRIES = 65535;
    // The archive format addresses at most 4 GiB.
    static constexpr uint64_t MAX_ARCHIVE_BYTES = 0xFFFFFFFFull;

    // Packs vesk.toml, README.md, LICENSE and everything under src/.
    static bool createArchive(const std::filesystem::path& projectDir, const std::filesystem::path& outputPath,
                              std::string* checksum = nullptr, std::vector<std::string>* names = nullptr,
                              std::string* error = nullptr);
    static bool writeEntries(const std::filesystem::path& outputPath, const std::vector<ArchiveEntry>& entries,
                             std::string* error = nullptr);
    // Fails on anything the writer would not make: compression, data
    // descriptors, encryption, size or CRC mismatches, truncation.
    static bool readEntries(const std::filesystem::path& archivePath, std::vector<ArchiveEntry>& entries,
                            std::string* error = nullptr);
    // Checks every entry first; a new target folder appears only when whole.
    static bool extractArchive(const std::filesystem::path& archivePath, const std::filesystem::path& targetDir,
                               std::string* error = nullptr);
};

}  // namespace vsm
