/*
 * Asks git twice which files it lists and which it ignores below a project folder, and keeps the
 * answers as two sets of paths. Later lookups search these sets without starting git again. The
 * second question is asked only when the first succeeds, so a listing is complete only after the
 * outcome Listed. The sets are added to and not cleared, so each read needs a fresh listing.
 */
#include "vsm/tool/GitListing.h"

#include "vsm/tool/CapturedRun.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// The repository is the one vsm found around the project: variables that
// would point git at another one are not passed on.
const std::vector<std::string> REPOSITORY_VARIABLES = {
    "GIT_DIR",         "GIT_WORK_TREE",       "GIT_INDEX_FILE", "GIT_COMMON_DIR", "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_NAMESPACE", "GIT_CEILING_DIRECTORIES", "GIT_PREFIX"};

// With -z, git ends each path with a NUL and does not quote it, so names with line breaks stay
// whole. Text after the last NUL is dropped.
void splitNul(const std::string& text, std::unordered_set<std::string>& into) {
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start) into.insert(text.substr(start, end - start));
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "no message" : line;
}

}  // namespace

bool GitListing::ignores(const std::string& path, bool isFolder) const {
    if (ignored_.count(isFolder ? path + "/" : path)) return true;
    // With --directory, git can name an ignored folder alone, as "build/". For "build/obj/a.o"
    // this therefore tries "build/" and then "build/obj/", keeping the slash that marks a folder.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (ignored_.count(path.substr(0, slash + 1))) return true;
    return false;
}

GitListing::Outcome GitListing::read(const fs::path& projectDir, GitListing& listing, std::string* error) {
    auto ask = [&](std::vector<std::string> options, std::unordered_set<std::string>& into) {
        // No file monitor hook runs: listing must start nothing but git.
        std::vector<std::string> argv = {"git", "-C", projectDir.string(), "-c", "core.fsmonitor=false", "ls-files",
                                         "-z"};
        argv.insert(argv.end(), options.begin(), options.end());
        CapturedRun run = runCaptured(argv, REPOSITORY_VARIABLES, {"GIT_DISCOVERY_ACROSS_FILESYSTEM=1"});
        if (!run.started) {
            // No git found, or one that may not be executed, is its own outcome, and error stays
            // untouched.
            if (run.startError == ENOENT || run.startError == EACCES) return Outcome::NoGit;
            if (error) *error = "git could not be started: " + std::string(std::strerror(run.startError));
            return Outcome::Failed;
        }
        if (run.exitStatus != 0) {
            if (error)
                *error = "git could not list the files of the repository around " + projectDir.string() + ": " +
                         firstLine(run.err);
            return Outcome::Failed;
        }
        splitNul(run.out, into);
        return Outcome::Listed;
    };
    Outcome outcome = ask({"--cached", "--others", "--exclude-standard"}, listing.listed_);
    if (outcome == Outcome::Listed)
        outcome = ask({"--others", "--ignored", "--exclude-standard", "--directory"}, listing.ignored_);
    return outcome;
}

}  // namespace vsm
