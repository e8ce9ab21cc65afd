#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk {

// Finds the file a `use` names: a path relative to the importing folder or the working
// folder, or the entry file of an installed package. Shared by the checker and the
// interpreter; the result is the file's canonical absolute path, so one file named two
// ways gives one string. Nothing is cached and nothing is reported: empty means not found.
class ModuleResolver {
public:
    static std::string resolveModulePath(const std::string& name, const std::string& importingDir);

    // The name, its "-"/"_" spellings and its form with or without the "vesk-"/"vesk_" prefix.
    static std::vector<std::string> getModuleNameVariations(const std::string& name);

    // Existing "packages" folders in search order: the importing folder and its ancestors,
    // the working folder and its ancestors, the Vesk home, then VESK_PATH.
    static std::vector<std::filesystem::path> getPackagesDirectories(const std::string& importingDir);
};

} // namespace vesk
