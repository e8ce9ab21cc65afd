#pragma once

#include "vsm/model/Version.h"

#include <filesystem>
#include <string>

namespace vsm {

// What was unpacked into a package folder: a small file written after every
// entry of the archive, naming the release and listing every file (with its
// size and SHA-256) and folder it put there, so that a folder holding another
// release, a half-written one or one changed since is told apart from the
// locked release.
class InstalledPackage {
public:
    static constexpr const char* RECORD_FILE = ".vsm-installed";

    // Writes the record of what `folder` now holds as the given release.
    static bool writeRecord(const std::filesystem::path& folder, const std::string& name, const Version& version,
                            const std::string& checksum, std::string* error);

    enum class State {
        Current,   // holds exactly what the release unpacked
        Changed,   // the record names the release, but the folder holds something else
        Unlisted,  // an earlier vsm's record: it names the release but lists nothing to check
        Other,     // no folder, no record, or a record of another release
    };
    struct Finding {
        State state = State::Other;
        std::string difference;  // for Changed: the first difference found ("src/a.vesk was changed")
    };
    static Finding check(const std::filesystem::path& folder, const std::string& name, const Version& version,
                         const std::string& checksum);

    // True when `folder` is a real folder with a record: vsm put it there.
    static bool isInstalledByVsm(const std::filesystem::path& folder);
};

}  // namespace vsm
