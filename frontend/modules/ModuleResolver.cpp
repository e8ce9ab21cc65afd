/*
 * Turns a module name into a file path by probing the file system in a fixed order, where the
 * first hit wins. A name that looks like a path is tried as a file, then a file beside the
 * importer, then the package folders, and last the bare name. Inside a package folder each
 * spelling of the name may select a package, whose entry file comes from its manifest, from
 * conventional names or from a directory listing. The file and folder probes take error codes, so
 * a path that cannot be examined counts as absent.
 */
#include "frontend/modules/ModuleResolver.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace vesk {

namespace {

const char* const EXTENSION = ".vesk";

// Follows symbolic links and accepts anything that exists and is not a directory.
bool fileExists(const fs::path& p) {
    std::error_code ec;
    auto status = fs::status(p, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool directoryExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec) && !ec;
}

// The canonical form of a found file, or empty when it cannot be formed.
std::string canonicalText(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    return ec ? std::string() : c.string();
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// With a start position of 0, rfind can match only at the beginning, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void addUnique(std::vector<std::string>& list, std::string candidate) {
    if (std::find(list.begin(), list.end(), candidate) == list.end()) list.push_back(std::move(candidate));
}

void addPackagesFolder(std::vector<fs::path>& list, const fs::path& candidate) {
    if (!directoryExists(candidate)) return;
    std::error_code ec;
    fs::path canonical = fs::canonical(candidate, ec);
    // Entries are compared in canonical form, so a folder reached by two routes is listed once, at
    // its earlier place. If that form cannot be had, the path is kept as given.
    if (ec) canonical = candidate;
    if (std::find(list.begin(), list.end(), canonical) == list.end()) list.push_back(canonical);
}

// The starting folder counts as one of the levels: from /w/app/src with 2 levels, it looks for
// /w/app/src/packages and /w/app/packages.
void walkUp(std::vector<fs::path>& list, fs::path dir, int levels) {
    for (int i = 0; i < levels; ++i) {
        addPackagesFolder(list, dir / "packages");
        // The root is its own parent, and a relative path runs out of parents, so either one ends
        // the climb early.
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
}

bool isVeskFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec) && entry.path().extension() == EXTENSION;
}

// The first ".vesk" regular file that the listing of dir yields (listing order, not sorted).
std::string firstVeskFileIn(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator listing(dir, ec);
    if (ec) return {};
    for (const auto& entry : listing) {
        if (isVeskFile(entry)) {
            std::string found = canonicalText(entry.path());
            if (!found.empty()) return found;
        }
    }
    return {};
}

std::string existingCanonical(const fs::path& candidate) {
    return fileExists(candidate) ? canonicalText(candidate) : std::string();
}

// The value of the first `entry`, `main` or `lib` line of the manifest that names an existing file.
std::string entryFromManifest(const fs::path& packageDir) {
    fs::path manifest = packageDir / "vesk.toml";
    if (!fileExists(manifest)) return {};
    std::ifstream in(manifest, std::ios::binary);
    if (!in) return {};
    std::string line;
    while (std::getline(in, line)) {
        for (const char* key : {"entry", "main", "lib"}) {
            std::string spaced = std::string(key) + " =";
            size_t at = line.find(spaced);
            if (at == std::string::npos) at = line.find(std::string(key) + "=");
            if (at == std::string::npos) continue;
            size_t open = line.find('"', at);
            if (open == std::string::npos || open + 1 >= line.size()) continue;
            size_t close = line.find('"', open + 1);
            if (close == std::string::npos) continue;
            // For the line entry = "src/app.vesk" the quotes are at 8 and 21, so 12 characters
            // from position 9 are taken and joined to the package folder. A value that names no
            // existing file is passed over and the search goes on.
            std::string found = existingCanonical(packageDir / line.substr(open + 1, close - open - 1));
            if (!found.empty()) return found;
        }
    }
    return {};
}

std::string findPackageEntryPoint(const fs::path& packageDir, const std::string& name) {
    std::string found = entryFromManifest(packageDir);
    if (!found.empty()) return found;
    // For each spelling, src is tried before the package folder itself, and an earlier spelling
    // wins over a later one in either place.
    for (const auto& variation : ModuleResolver::getModuleNameVariations(name)) {
        for (const fs::path& candidate : {packageDir / "src" / (variation + EXTENSION), packageDir / (variation + EXTENSION)}) {
            found = existingCanonical(candidate);
            if (!found.empty()) return found;
        }
    }
    // All three names are tried in src first, so src/index.vesk wins over a lib.vesk directly in
    // the package folder.
    for (const char* dir : {"src", ""}) {
        for (const char* file : {"lib.vesk", "main.vesk", "index.vesk"}) {
            fs::path candidate = *dir ? packageDir / dir / file : packageDir / file;
            found = existingCanonical(candidate);
            if (!found.empty()) return found;
        }
    }
    found = firstVeskFileIn(packageDir / "src");
    if (!found.empty()) return found;
    return firstVeskFileIn(packageDir);
}

// The last subfolder of dir whose name starts with a digit, in listing order.
fs::path versionFolderIn(const fs::path& dir) {
    fs::path version;
    std::error_code ec;
    fs::directory_iterator listing(dir, ec);
    if (ec) return version;
    for (const auto& entry : listing) {
        if (!entry.is_directory(ec)) continue;
        std::string file = entry.path().filename().string();
        if (!file.empty() && file[0] >= '0' && file[0] <= '9') version = entry.path();
    }
    return version;
}

} // namespace

// The order of the list is the order of preference, with the name as written first. For
// "web_ui-kit" it gives that name, "web_ui_kit", "web-ui-kit", "vesk-web_ui-kit" and
// "vesk_web_ui-kit".
std::vector<std::string> ModuleResolver::getModuleNameVariations(const std::string& name) {
    std::vector<std::string> list{name};
    std::string underscored = name, dashed = name;
    std::replace(underscored.begin(), underscored.end(), '-', '_');
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    addUnique(list, underscored);
    addUnique(list, dashed);
    // The size test keeps a name that is only the prefix from producing an empty spelling; such a
    // name takes the last branch instead.
    if (startsWith(name, "vesk-") && name.size() > 5) {
        addUnique(list, name.substr(5));
    } else if (startsWith(name, "vesk_") && name.size() > 5) {
        addUnique(list, name.substr(5));
    } else {
        addUnique(list, "vesk-" + name);
        addUnique(list, "vesk_" + name);
    }
    return list;
}

std::vector<fs::path> ModuleResolver::getPackagesDirectories(const std::string& importingDir) {
    std::vector<fs::path> list;
    if (!importingDir.empty()) walkUp(list, fs::path(importingDir), 8);
    walkUp(list, fs::current_path(), 6);

    fs::path home;
    const char* veskHome = std::getenv("VESK_HOME");
    const char* userHome = std::getenv("HOME");
    // A non-empty VESK_HOME replaces the folder under HOME; the two are not both searched.
    if (veskHome && *veskHome) home = veskHome;
    else if (userHome) home = fs::path(userHome) / ".vesk";
    if (!home.empty()) {
        addPackagesFolder(list, home / "cache" / "packages");
        addPackagesFolder(list, home / "packages");
    }

    const char* searchPath = std::getenv("VESK_PATH");
    if (searchPath && *searchPath) {
        std::string pieces = searchPath;
        size_t start = 0;
        // Empty pieces are skipped. For "/a::/b" the pieces start at 0, 3 and 4, the middle one is
        // empty, and start then becomes 7, past the length of 6, which ends the loop.
        while (start <= pieces.size()) {
            size_t end = pieces.find(':', start);
            if (end == std::string::npos) end = pieces.size();
            if (end > start) {
                fs::path piece = pieces.substr(start, end - start);
                // A piece may itself hold packages or contain a "packages" folder; both are
                // listed, the piece first.
                addPackagesFolder(list, piece);
                addPackagesFolder(list, piece / "packages");
            }
            start = end + 1;
        }
    }
    return list;
}

std::string ModuleResolver::resolveModulePath(const std::string& name, const std::string& importingDir) {
    const bool hasDir = !importingDir.empty();
    const bool hasExtension = contains(name, EXTENSION);

    if (!name.empty() && (contains(name, "/") || contains(name, "\\") || hasExtension)) {
        std::vector<fs::path> candidates;
        // The importing folder comes before the working folder. Joining an absolute name to a
        // folder yields the absolute name itself.
        if (hasDir) candidates.push_back(fs::path(importingDir) / name);
        if (hasDir && !hasExtension) candidates.push_back(fs::path(importingDir) / (name + EXTENSION));
        candidates.push_back(fs::path(name));
        if (!hasExtension) candidates.push_back(fs::path(name + EXTENSION));
        for (const auto& candidate : candidates)
            if (fileExists(candidate)) return canonicalText(candidate);
    }

    // A module file beside the importing file (in the working folder when no folder is given)
    // comes before any package folder: a "packages" folder in a shared parent must not
    // replace the program's own module.
    if (!name.empty()) {
        fs::path beside = hasDir ? fs::path(importingDir) / (name + EXTENSION) : fs::path(name + EXTENSION);
        if (fileExists(beside)) return canonicalText(beside);
    }

    const auto variations = getModuleNameVariations(name);
    // Folders form the outer loop, so an alternative spelling in an earlier folder wins over the
    // exact name in a later one.
    for (const auto& packages : getPackagesDirectories(importingDir)) {
        // A name with a slash may point straight at a file inside a package, which is tried before
        // the name is treated as a package folder.
        if (contains(name, "/")) {
            for (const fs::path& candidate : {packages / name, packages / (name + EXTENSION)})
                if (fileExists(candidate)) return canonicalText(candidate);
        }
        for (const auto& variation : variations) {
            fs::path folder = packages / variation;
            if (!directoryExists(folder)) continue;
            // A version subfolder is searched before the package folder around it, which still
            // gets its turn if the version yields no entry file.
            fs::path version = versionFolderIn(folder);
            if (!version.empty()) {
                std::string found = findPackageEntryPoint(version, variation);
                if (!found.empty()) return found;
            }
            std::string found = findPackageEntryPoint(folder, variation);
            if (!found.empty()) return found;
        }
    }

    std::vector<fs::path> fallback;
    if (hasDir) {
        fallback.push_back(fs::path(importingDir) / name);
        // Needed only when an importing folder is given; without one, the search beside the
        // importer has already tried this path.
        fallback.push_back(fs::path(name + EXTENSION));
    }
    fallback.push_back(fs::path(name));
    for (const auto& candidate : fallback)
        if (fileExists(candidate)) return canonicalText(candidate);
    return {};
}

} // namespace vesk
