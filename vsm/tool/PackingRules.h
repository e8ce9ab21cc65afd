#pragma once

#include "vsm/tool/GitListing.h"
#include "vsm/tool/ProjectIgnores.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vsm {

// Which of a project's files stay out of its package. Inside a git
// repository git itself is asked (see GitListing); without git on PATH, and
// outside a repository, vsm reads the ignore files itself (see
// ProjectIgnores).
class PackingRules {
public:
    // False with `error` when git is there but cannot list the repository.
    bool load(const std::filesystem::path& canonicalProject, std::string* error);

    // Why the file or folder at `path` (relative to the project) stays out, as
    // a listing shows it ("ignored by git"); none when it is packed or walked.
    std::optional<std::string> leftOut(const std::string& path, bool isFolder);
    // Why a link to the file at `path` stays out ("which git ignores"); none
    // when that file would be packed itself.
    std::optional<std::string> linkedFileLeftOut(const std::string& path);

private:
    // Where git finds `path`: the same path, unless src/ is a link to another folder of the project.
    std::string located(const std::string& path) const;

    std::optional<GitListing> git_;
    std::string sourceFolder_ = "src";  // src/ relative to the project, links resolved
    std::unique_ptr<ProjectIgnores> own_;
};

}  // namespace vsm
