#include "vsm/tool/TreeRemoval.h"

#include <system_error>

namespace fs = std::filesystem;

namespace vsm {

namespace {

bool isRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

std::string failure(const fs::path& path, const std::error_code& ec) { return path.string() + ": " + ec.message(); }

}  // namespace

std::vector<std::string> removeTree(const fs::path& root) {
    std::vector<std::string> failures;
    std::error_code ec;
    if (fs::symlink_status(root, ec).type() == fs::file_type::not_found) return failures;

    // Folders wait on this stack until their contents were tried: a work list instead of
    // recursion, so a deep tree costs no native stack.
    struct Pending {
        fs::path path;
        bool listed;
    };
    std::vector<Pending> stack{{root, false}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (!top.listed && isRealFolder(top.path)) {
            top.listed = true;
            fs::path folder = top.path; // the stack may grow below
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                stack.push_back({it->path(), false});
            if (ec) failures.push_back(failure(folder, ec)); // what was listed is still tried
            continue;
        }
        fs::path path = std::move(top.path);
        stack.pop_back();
        fs::remove(path, ec);
        // A folder that kept some of its contents cannot go; its contents were reported.
        if (ec && (ec != std::errc::directory_not_empty || !isRealFolder(path))) failures.push_back(failure(path, ec));
    }
    return failures;
}

std::string describeRemovalFailures(const std::vector<std::string>& failures, size_t shown) {
    std::string text;
    for (size_t i = 0; i < failures.size() && i < shown; ++i) text += (i ? "\n" : "") + failures[i];
    if (failures.size() > shown)
        text += "\n... and " + std::to_string(failures.size() - shown) + " more paths that could not be removed";
    return text;
}

}  // namespace vsm
