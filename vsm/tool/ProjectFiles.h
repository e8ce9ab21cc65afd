#pragma once

#include "vsm/model/Lockfile.h"
#include "vsm/model/Manifest.h"

#include <optional>

namespace vsm {

// vesk.toml and vesk.lock of the project in the current folder, for the commands.
class ProjectFiles {
public:
    // Throws VsmException (VSM001, exit 1) with the reader's message.
    static Manifest readManifest(std::string* text = nullptr);
    // Throws VsmException (exit 1) when the file cannot be written whole.
    static void saveManifest(const Manifest& manifest);
    static void saveManifestText(const std::string& text);
    // Throws the error saving would give when `path` ("vesk.toml" or
    // "vesk.lock") plainly cannot be replaced, so that a command fails before
    // it changes anything else.
    static void requireReplaceable(const std::string& path);
    // Absent only when nothing is at vesk.lock. Throws VsmException (exit 1)
    // saying why when it cannot be read (a folder, a device, too large), and
    // naming the line when its text does not read.
    static std::optional<Lockfile> readLockfile();
    static void saveLockfile(const Lockfile& lockfile);
};

}  // namespace vsm
