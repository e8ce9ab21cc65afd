#pragma once

#include "vsm/tool/ArchiveEntry.h"
#include "vsm/tool/ArchiveWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vsm {

// .vsm archives: ZIP files of stored entries, with zero times so that the
// same files always give the same bytes.
class PackageArchive {
public:
    static constexpr size_t MAX_ENTRIES = ArchiveWriter::MAX_ENTRIES;
    // The archive format addresses at most 4 GiB.
    static constexpr uint64_t MAX_ARCHIVE_BYTES = ArchiveWriter::MAX_OFFSET;

    // Packs vesk.toml, README.md, LICENSE and what git would list under src/
    // (see PackingRules), streaming each file from disk. A link is packed with
    // its target's bytes only when the target is a file inside the project
    // that would be packed itself. `leftOut` receives a line
    // for each path left out: the path (a folder with a trailing "/") and why,
    // in parentheses. An empty `outputPath` packs without writing anything.
    static bool createArchive(const std::filesystem::path& projectDir, const std::filesystem::path& outputPath,
                              std::string* checksum = nullptr, std::vector<std::string>* names = nullptr,
                              std::string* error = nullptr, std::vector<std::string>* leftOut = nullptr,
                              uint64_t* archiveBytes = nullptr);
    static bool writeEntries(const std::filesystem::path& outputPath, const std::vector<ArchiveEntry>& entries,
                             std::string* error = nullptr);
    // Fails on anything the writer would not make: compression, data
    // descriptors, encryption, size or CRC mismatches, truncation.
    static bool readEntries(const std::filesystem::path& archivePath, std::vector<ArchiveEntry>& entries,
                            std::string* error = nullptr);
    // What a staging folder's name holds between the target's name and its random tail.
    static constexpr const char* STAGING_INFIX = ".unpack-";

    // Runs on the staging folder once every entry is written, before it is put in place.
    using Finish = std::function<bool(const std::filesystem::path& staging, std::string* error)>;

    // Checks every entry first, fills a staging folder beside the target and
    // then puts it in place of the target (replacing what stood there) in one
    // rename. `finish`, when given, runs after every entry is written.
    static bool extractArchive(const std::filesystem::path& archivePath, const std::filesystem::path& targetDir,
                               std::string* error = nullptr, const Finish& finish = nullptr);
};

}  // namespace vsm
