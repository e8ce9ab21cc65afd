// vsm package, publish and cache.
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/CredentialsManager.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PackageCache.h"
#include "vsm/tool/ProjectFiles.h"
#include "vsm/tool/TextOutput.h"
#include "vsm/tool/TreeRemoval.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// A package "json" whose version reads 1.2.0 gives "json-1.2.0.vsm", the same file name the
// package cache uses.
std::string archiveName(const Manifest& manifest) {
    return manifest.package.name + "-" + manifest.package.version.toString() + ".vsm";
}

void reportLeftOut(const std::vector<std::string>& leftOut) {
    for (const std::string& line : leftOut) Logger::instance().info("Leaving out", shownName(line));
}

// Only exactly one takes the singular: 0 gives "0 bytes", 1 gives "1 byte".
std::string sizeText(uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

}  // namespace

// Under --dry-run the archive is built and checked without being written.
int CommandDispatcher::cmdPackage(const Args& args) {
    Manifest manifest = ProjectFiles::readManifest();
    std::string name = archiveName(manifest);
    fs::path project = fs::current_path();
    bool dryRun = args.hasFlag("dry-run");
    Logger::instance().info("Packaging", manifest.package.name + " " + manifest.package.version.toString() + "...");
    std::string checksum, error;
    std::vector<std::string> files, leftOut;
    uint64_t bytes = 0;
    // An empty output path makes createArchive pack without writing, so a dry run meets the same
    // packing errors and still gets the checksum, the file list and the size.
    if (!PackageArchive::createArchive(project, dryRun ? fs::path() : project / name, &checksum, &files, &error,
                                       &leftOut, &bytes)) {
        // Reported before the throw as well, so that the user sees which paths were dropped even
        // when packing fails.
        reportLeftOut(leftOut);
        throw VsmException(ErrorCode::InvalidArchive, "Failed to package project: " + error, "",
                           ExitCode::GeneralFailure);
    }
    reportLeftOut(leftOut);
    std::string out = "\nFiles:\n";
    for (const std::string& file : files) out += "  " + shownName(file) + "\n";
    // Only the dry run shows the size. In both cases the name is relative to the project folder,
    // where the archive is or would be written.
    out += (dryRun ? "\nWould create (dry run, nothing written):\n  " + name + " (" + sizeText(bytes) + ")"
                   : "\nCreated:\n  " + name) +
           "\n\nSHA-256:\n  " + checksum + "\n";
    std::cout << out;
    return 0;
}

// Under --dry-run the archive is built and checked, and what would be sent is
// reported; nothing is written, no token is looked at and nothing is sent.
int CommandDispatcher::cmdPublish(const Args& args) {
    Manifest manifest = ProjectFiles::readManifest();
    fs::path project = fs::current_path();
    fs::path archive = project / archiveName(manifest);
    bool dryRun = args.hasFlag("dry-run");
    // Comes before the packing, so that being offline is dealt with before an archive is built. A
    // dry run skips it because it sends nothing.
    if (!dryRun) requireOnline("publishing to the registry");
    std::string error, checksum;
    std::vector<std::string> leftOut;
    uint64_t bytes = 0;
    // The null stands for the list of packed names, which publishing does not show. In a real run
    // the archive is written into the project folder, since the upload below reads it from there,
    // and this method does not delete it afterwards.
    if (!PackageArchive::createArchive(project, dryRun ? fs::path() : archive, &checksum, nullptr, &error, &leftOut,
                                       &bytes)) {
        reportLeftOut(leftOut);
        throw VsmException(ErrorCode::InvalidArchive, "Packaging failed before publish: " + error, "",
                           ExitCode::GeneralFailure);
    }
    reportLeftOut(leftOut);
    // A dry run needs the registry too, but only for the address it reports.
    std::shared_ptr<IRegistry> registry = getDefaultRegistry();
    std::string url = registry->getRegistryUrl();
    if (dryRun) {
        Logger::instance().info("Dry-run", "Would upload " + archiveName(manifest) + " (" + sizeText(bytes) + ", " +
                                               checksum + ") to " + url + "; nothing was sent.");
        return 0;
    }
    // Looked up for this registry's URL, and only after packing has succeeded and the dry run has
    // returned. A missing token therefore stops the command when the archive is already on disk.
    std::string token = CredentialsManager::resolveToken(args.getOption("token"), url);
    if (token.empty())
        throw VsmException(ErrorCode::AuthenticationError, "Authentication required to publish packages.",
                           "Run 'vsm login' to authenticate with " + url +
                               ", or supply '--token <token>' / set VSM_TOKEN.",
                           ExitCode::AuthenticationFailure);
    const std::string version = manifest.package.version.toString();
    Logger::instance().info("Uploading", manifest.package.name + " " + version + " to " + url);
    // The registry is given the path of the archive and not its bytes, which is why the file must
    // have been written by now.
    if (!registry->publishPackage(archive.string(), token, &error))
        throw VsmException(ErrorCode::RegistryError, "Failed to publish package: " + error, "",
                           ExitCode::GeneralFailure);
    Logger::instance().info("Published", manifest.package.name + " v" + version + " successfully!");
    return 0;
}

// Without an action the command lists the cache.
int CommandDispatcher::cmdCache(const Args& args) {
    std::string action = args.positionals.empty() ? "list" : args.positionals.front();
    PackageCache& cache = PackageCache::instance();
    // "list" and "path" write plain text straight to standard output; "clean" reports through the
    // logger and so is exempt.
    if (action != "clean") requireTextOutput(args, "cache " + action);
    if (action == "clean") {
        // Counts what listCached finds and removes nothing; one release gives "1 cached release",
        // two give "2 cached releases".
        if (args.hasFlag("dry-run")) {
            size_t releases = cache.listCached().size();
            Logger::instance().info("Dry-run", "Would remove " + std::to_string(releases) +
                                                   (releases == 1 ? " cached release" : " cached releases") +
                                                   " and the unused download files.");
            return 0;
        }
        std::vector<std::string> failures = cache.clean();
        if (!failures.empty()) {
            // Flushed first so that text already written to standard output comes out ahead of the
            // error.
            std::cout.flush();
            Logger::instance().error("Could not remove:\n" + describeRemovalFailures(failures));
            // A partial removal is reported by the exit code instead of an exception; whatever
            // could be removed is already gone.
            return 1;
        }
        Logger::instance().info("Cleaned", "global package cache.");
    } else if (action == "path") {
        // Prints the root folder, which also holds the git and temp folders, not just the packages
        // folder.
        std::cout << cache.getRootDir().string() << "\n";
    } else {
        auto cached = cache.listCached();
        std::string out = "Cached Packages (" + std::to_string(cached.size()) + ")\n\n";
        for (const auto& [name, version] : cached) out += name + " " + version.toString() + "\n";
        std::cout << out;
    }
    return 0;
}

}  // namespace vsm
