#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk {

// One source file of a web project: its path as the diagnostics show it, and its text.
struct ProjectSource {
    std::string path;
    std::string text;
};

// Collects a project's sources in the order the build reads them. A failure to list a folder
// or read a file stops the gathering with its reason in `error`.
class ProjectSources {
public:
    std::vector<ProjectSource> files;
    std::string error;
    bool gathered = false;

    bool add(const std::filesystem::path& path);
    // Every source directly in `folder`, in listing order; nothing when it does not exist.
    bool addFolder(const std::filesystem::path& folder);
    // Every source below `folder`, an entry before the contents of a folder; links to folders
    // are not followed.
    bool addTree(const std::filesystem::path& folder);

private:
    bool fail(std::string reason);
};

} // namespace vesk
