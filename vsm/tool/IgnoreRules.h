#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vsm {

// The patterns of a project's .gitignore files, read as git reads them:
// comments, "!" to take a file back, a trailing "/" for folders only, a "/"
// at the start or in the middle to anchor at the file's own folder, and the
// wildcards *, ?, [...] and **.
class IgnoreRules {
public:
    // Adds the patterns of one .gitignore (nothing when it cannot be read);
    // `base` is its folder relative to the project ("" for the project itself).
    void addFile(const std::filesystem::path& file, const std::string& base);
    void addPattern(const std::string& line, const std::string& base);

    // `path` is relative to the project with "/" between names. The last
    // pattern that matches decides.
    bool ignores(const std::string& path, bool isFolder) const;
    // The verdict of the last pattern that matches: true to ignore, false to
    // take back (a "!" pattern), none when no pattern matches.
    std::optional<bool> match(const std::string& path, bool isFolder) const;

private:
    struct Pattern {
        std::string glob;
        std::string base;  // "" or "dir/sub/"
        bool negated = false;
        bool foldersOnly = false;
        bool anchored = false;  // matched against the path below `base`, not against the last name
    };
    std::vector<Pattern> patterns_;
};

// Glob matching as .gitignore patterns use it: "*" and "?" never match "/",
// "**" as a whole name matches any number of folders.
bool globMatches(const std::string& glob, const std::string& text);

}  // namespace vsm
