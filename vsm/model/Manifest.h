#pragma once

#include "vsm/model/DependencySpec.h"
#include "vsm/model/PackageMeta.h"
#include "vsm/model/Toml.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vsm {

using DependencyMap = std::unordered_map<std::string, DependencySpec>;

// The contents of vesk.toml. Keys and tables the model does not know are kept
// in the `extra...` tables so that a read and save loses nothing of them
// (vesk, for one, reads `main`, `lib` or `entry` from [package]).
struct Manifest {
    PackageMeta package;
    DependencyMap dependencies;
    DependencyMap devDependencies;
    DependencyMap buildDependencies;
    std::string entry = "src/main.vesk";
    bool optimize = false;
    bool isWorkspace = false;
    std::vector<std::string> workspaceMembers;

    TomlTable extraTopLevel;
    TomlTable extraPackage;
    TomlTable extraWorkspace;
    TomlTable extraBuild;
    TomlTable extraBuildRelease;

    // One line per table or key the reader does not know (a misspelt table,
    // say): read and kept, but meaning nothing to vsm.
    std::vector<std::string> warnings;

    static std::optional<Manifest> fromString(const std::string& text, std::string* error = nullptr);
    static std::optional<Manifest> fromFile(const std::string& path, std::string* error = nullptr);
    static bool isValidPackageName(const std::string& name, std::string* reason = nullptr);
    // The looser rule for names a project depends on (they become folder
    // names): an ASCII letter or digit, then letters, digits, "-" and "_",
    // at most 64 bytes.
    static bool isValidDependencyName(const std::string& name, std::string* reason = nullptr);

    void addDependency(const DependencySpec& spec);
    bool removeDependency(const std::string& name);

    std::string toString() const;
    // Replaces the file through a temporary file; false (with `error`) when it
    // could not be written whole, and the old file is then left as it was.
    bool saveToFile(const std::string& path, std::string* error = nullptr) const;
};

}  // namespace vsm
