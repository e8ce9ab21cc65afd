#pragma once

#include "vsm/model/Lockfile.h"
#include "vsm/model/Manifest.h"

#include <optional>

namespace vsm {

// vesk.toml and vesk.lock of the project in the current folder, for the commands.
class ProjectFiles {
public:
    // Throws VsmException (VSM001, exit 1) with the reader's message.
    static Manifest readManifest();
    // Throws VsmException (exit 1) when the file cannot be written whole.
    static void saveManifest(const Manifest& manifest);
    // Absent when there is none or it cannot be read.
    static std::optional<Lockfile> readLockfile();
    static void saveLockfile(const Lockfile& lockfile);
};

}  // namespace vsm
