#pragma once

#include "vsm/model/Version.h"
#include "vsm/tool/ArchiveEntry.h"

#include <filesystem>
#include <string>

namespace vsm {

// What was unpacked into a package folder: a small file written after every
// entry of the archive, so that a folder holding another release, or a
// half-written one, is told apart from the locked release.
class InstalledPackage {
public:
    static constexpr const char* RECORD_FILE = ".vsm-installed";

    static ArchiveEntry record(const std::string& name, const Version& version, const std::string& checksum);
    // True when `folder` is a real folder whose record names exactly this release.
    static bool holds(const std::filesystem::path& folder, const std::string& name, const Version& version,
                      const std::string& checksum);
    // True when `folder` is a real folder with a record: vsm put it there.
    static bool isInstalledByVsm(const std::filesystem::path& folder);
};

}  // namespace vsm
