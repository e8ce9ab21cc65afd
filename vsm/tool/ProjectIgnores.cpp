/*
 * Decides whether a project path is ignored by asking layers of rules from shallow to deep, where
 * the last layer with an opinion wins. The constructor loads the layers above the project once;
 * those inside it are read on demand and cached in `folders_`. All of them match against the path
 * from the repository's top, which is `prefix_` plus the project path.
 */
#include "vsm/tool/ProjectIgnores.h"

namespace fs = std::filesystem;

namespace vsm {

namespace {

// The added slashes make whole names match: "a/.git" is found, ".gitignore" is not.
bool hasGitComponent(const std::string& path) { return ("/" + path + "/").find("/.git/") != std::string::npos; }

}  // namespace

std::optional<fs::path> ProjectIgnores::repositoryTop(const fs::path& folder) {
    std::error_code ec;
    for (fs::path at = folder;; at = at.parent_path()) {
        if (fs::exists(fs::symlink_status(at / ".git", ec))) return at;
        // A root is its own parent, and a relative path shrinks to empty; either ends the climb.
        if (at == at.parent_path() || at.empty()) return std::nullopt;
    }
}

ProjectIgnores::ProjectIgnores(const fs::path& projectDir) : projectDir_(projectDir) {
    fs::path top = repositoryTop(projectDir).value_or(fs::path());
    if (top.empty() || top == projectDir) {
        if (!top.empty()) above_.addFile(top / ".git" / "info" / "exclude", "");
        return;
    }
    std::string below = projectDir.lexically_relative(top).generic_string();
    prefix_ = below + "/";
    above_.addFile(top / ".git" / "info" / "exclude", "");
    // From the top down to the project's parent, each folder's own file.
    fs::path folder = top;
    std::string base;
    above_.addFile(folder / ".gitignore", base);
    // For top /r and project /r/a/b, this reads /r/a/.gitignore with base "a". The project's own
    // file is left to rulesOf("").
    for (const fs::path& name : fs::path(below).parent_path()) {
        folder /= name;
        base += (base.empty() ? "" : "/") + name.string();
        above_.addFile(folder / ".gitignore", base);
    }
}

const IgnoreRules& ProjectIgnores::rulesOf(const std::string& folder) {
    auto found = folders_.find(folder);
    if (found != folders_.end()) return found->second;
    IgnoreRules& rules = folders_[folder];
    std::string base = prefix_ + folder;
    // With prefix "a/b/" and folder "", the base becomes "a/b".
    if (!base.empty() && base.back() == '/') base.pop_back();
    rules.addFile(folder.empty() ? projectDir_ / ".gitignore" : projectDir_ / folder / ".gitignore", base);
    return rules;
}

bool ProjectIgnores::verdict(const std::string& path, bool isFolder) {
    std::string full = prefix_ + path;
    std::optional<bool> ignored = above_.match(full, isFolder);
    // The files of the project's folders on the way to `path`, shallowest first.
    size_t end = 0;
    for (;;) {
        std::string folder = path.substr(0, end);
        // No match keeps the shallower verdict; a negated pattern yields false and overrides it.
        if (auto match = rulesOf(folder).match(full, isFolder)) ignored = match;
        // For "x/y/z.o" the folders asked are "", "x" and "x/y".
        size_t next = path.find('/', end == 0 ? 0 : end + 1);
        if (next == std::string::npos) break;
        end = next;
    }
    return ignored.value_or(false);
}

bool ProjectIgnores::ignores(const std::string& path, bool isFolder) {
    if (hasGitComponent(path)) return true;
    // An ignored folder hides everything below it.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (verdict(path.substr(0, slash), true)) return true;
    return verdict(path, isFolder);
}

}  // namespace vsm
