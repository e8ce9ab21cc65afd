#pragma once

#include "vsm/tool/IgnoreRules.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vsm {

// What git would ignore in a project. When the project lies inside a git
// repository, the repository's .git/info/exclude and the .gitignore files of
// every folder from its top down to the project count as well as the
// project's own; deeper files override shallower ones, and nothing below an
// ignored folder can be taken back. ".git" itself is always ignored.
class ProjectIgnores {
public:
    // `projectDir` must be canonical.
    explicit ProjectIgnores(const std::filesystem::path& projectDir);

    // The top folder of the git repository holding `folder`: the nearest
    // folder upwards with a ".git" (a folder, or a file in worktrees and
    // submodules); none outside a repository.
    static std::optional<std::filesystem::path> repositoryTop(const std::filesystem::path& folder);

    // `path` is relative to the project, with "/" between names. The
    // .gitignore files of the folders on the way are read when first needed.
    bool ignores(const std::string& path, bool isFolder);

private:
    bool verdict(const std::string& path, bool isFolder);
    const IgnoreRules& rulesOf(const std::string& folder);

    std::filesystem::path projectDir_;
    std::string prefix_;  // the project's folder below the repository's top, with a trailing "/"; "" outside one
    IgnoreRules above_;   // the repository's rules from above the project
    std::map<std::string, IgnoreRules> folders_;  // project-relative folder ("" for the project) -> its .gitignore
};

}  // namespace vsm
