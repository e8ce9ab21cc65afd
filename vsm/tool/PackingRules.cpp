/*
 * Decides which files stay out of a package and words the reason. load must succeed first, because
 * it picks the one source the other methods consult: the listing from git, or the project's own
 * ignore files. The queries test `git_` first and otherwise use `own_` without checking it.
 */
#include "vsm/tool/PackingRules.h"

namespace fs = std::filesystem;

namespace vsm {

bool PackingRules::load(const fs::path& canonicalProject, std::string* error) {
    if (ProjectIgnores::repositoryTop(canonicalProject)) {
        GitListing listing;
        switch (GitListing::read(canonicalProject, listing, error)) {
            case GitListing::Outcome::Listed: {
                git_ = std::move(listing);
                // git lists a linked src/ as one link and its files where they lie.
                std::error_code ec;
                fs::path source = fs::canonical(canonicalProject / "src", ec);
                if (!ec) sourceFolder_ = source.lexically_relative(canonicalProject).generic_string();
                return true;
            }
            case GitListing::Outcome::Failed:
                // No fallback here: the ignore files are read by vsm itself only when git is
                // absent or there is no repository.
                return false;
            case GitListing::Outcome::NoGit:
                break;
        }
    }
    own_ = std::make_unique<ProjectIgnores>(canonicalProject);
    return true;
}

// With src/ linked to "lib/core", "src/a/b" loses its first three characters and becomes
// "lib/core/a/b". The slash is part of the comparison, so "src2/a" is returned unchanged.
std::string PackingRules::located(const std::string& path) const {
    if (sourceFolder_ == "src" || path.compare(0, 4, "src/") != 0) return path;
    return sourceFolder_ + path.substr(3);
}

std::optional<std::string> PackingRules::leftOut(const std::string& shown, bool isFolder) {
    if (!git_) {
        if (own_->ignores(shown, isFolder)) return "excluded by .gitignore";
        return std::nullopt;
    }
    std::string path = located(shown);
    if (isFolder) {
        if (git_->ignores(path, true)) return "ignored by git";
        if (git_->isRepository(path)) return "a git repository of its own, which is not packed";
        return std::nullopt;
    }
    // Asked before the ignore rules, so a file that git lists is packed even when an ignore
    // pattern matches it.
    if (git_->lists(path)) return std::nullopt;
    if (git_->ignores(path, false)) return "ignored by git";
    return "not listed by git";
}

std::optional<std::string> PackingRules::linkedFileLeftOut(const std::string& path) {
    if (!git_) {
        if (own_->ignores(path, false)) return "which .gitignore excludes";
        return std::nullopt;
    }
    if (git_->lists(path)) return std::nullopt;
    return git_->ignores(path, false) ? "which git ignores" : "which git does not list";
}

}  // namespace vsm
