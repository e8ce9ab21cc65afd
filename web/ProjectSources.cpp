/*
 * Gathers source files into `files`, one by one or from a folder, in the order they are met. Both
 * folder walks hand each .vesk entry to `add`, and every failure goes through `fail`, which stores
 * the reason and returns false so that callers can return it directly.
 */
#include "web/ProjectSources.h"

#include "web/ProjectFiles.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

bool isVeskSource(const fs::path& path) { return path.extension() == ".vesk"; }

} // namespace

bool ProjectSources::add(const fs::path& path) {
    // Set before the read, so it is true even when the file then fails to load.
    gathered = true;
    std::error_code ec;
    if (fs::is_directory(path, ec)) { // a folder named like a source adds an empty text
        files.push_back({path.string(), std::string()});
        return true;
    }
    std::string reason;
    auto text = readTextFile(path, reason);
    if (!text) return fail("could not read '" + path.string() + "': " + reason);
    files.push_back({path.string(), std::move(*text)});
    return true;
}

bool ProjectSources::addFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return !ec || fail("could not open '" + folder.string() + "': " + ec.message());
    fs::directory_iterator it(folder, ec);
    // A failed increment sets `ec` and ends the loop; the return below keeps that from passing for
    // the end of the folder.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (isVeskSource(it->path()) && !add(it->path())) return false;
    return !ec || fail("could not list '" + folder.string() + "': " + ec.message());
}

bool ProjectSources::addTree(const fs::path& folder) {
    std::error_code ec;
    // Unlike addFolder, a missing folder is an error here.
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (isVeskSource(it->path()) && !add(it->path())) return false;
    return !ec || fail("could not list '" + folder.string() + "': " + ec.message());
}

bool ProjectSources::fail(std::string reason) {
    error = std::move(reason);
    return false;
}

} // namespace vesk
