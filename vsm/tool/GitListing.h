#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace vsm {

// What git itself lists in a project folder inside a repository: the files
// `git ls-files --cached --others --exclude-standard` names (tracked files
// always, untracked ones unless one of git's ignore sources excludes them:
// .gitignore files, info/exclude, core.excludesFile or the global ignore file,
// with core.ignorecase), and what it names as ignored. Paths are relative to
// the project with "/" between names; a folder git lists whole ends in "/".
class GitListing {
public:
    enum class Outcome { Listed, NoGit, Failed };

    // Asks the git on PATH. NoGit when no git can be started; Failed with
    // `error` when git cannot list the repository.
    static Outcome read(const std::filesystem::path& projectDir, GitListing& listing, std::string* error);

    // A file git would add: tracked, or untracked and not ignored.
    bool lists(const std::string& path) const { return listed_.count(path) > 0; }
    // A repository of its own inside this one (a submodule or a nested clone).
    bool isRepository(const std::string& folder) const {
        return listed_.count(folder) > 0 || listed_.count(folder + "/") > 0;
    }
    // An untracked file or folder that git ignores, itself or by a folder above it.
    bool ignores(const std::string& path, bool isFolder) const;

private:
    std::unordered_set<std::string> listed_;
    std::unordered_set<std::string> ignored_;
};

}  // namespace vsm
