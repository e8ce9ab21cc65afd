// vsm tree, list, search and info.
#include "vsm/model/JsonText.h"
#include "vsm/model/Resolver.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/LockfileSource.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/TextOutput.h"
#include "vsm/tool/ProjectFiles.h"

#include <iostream>

namespace vsm {

// Resolves the graph afresh for display and saves nothing itself, so vesk.lock stays as it was.
int CommandDispatcher::cmdTree(const Args& args) {
    Manifest manifest = ProjectFiles::readManifest();
    std::optional<Lockfile> lockfile = ProjectFiles::readLockfile();
    // Offline, the tree is the one vesk.lock records: no request leaves the machine.
    std::shared_ptr<IPackageSource> source;
    // Stands in for an absent vesk.lock when offline. It is declared at function scope so that it
    // is still alive while the resolver uses the source.
    Lockfile none;
    if (offlineMode()) source = std::make_shared<LockfileSource>(lockfile ? *lockfile : none);
    else source = getDefaultRegistry();
    // The resolver gets a null pointer, not an empty lockfile, when the project has none.
    DependencyGraph graph = DependencyResolver(*source).resolve(manifest, lockfile ? &*lockfile : nullptr, true);
    for (const std::string& warning : graph.warnings) Logger::instance().warning(warning);
    if (args.hasFlag("json")) std::cout << graph.toJson() << "\n";
    else graph.printTree(std::cout);
    return 0;
}

int CommandDispatcher::cmdList(const Args& args) {
    Manifest manifest = ProjectFiles::readManifest();
    std::string out;
    if (args.hasFlag("json")) {
        out = "{\n  \"dependencies\": {\n";
        size_t index = 0;
        for (const auto& [name, spec] : manifest.dependencies) {
            out += "    " + jsonQuote(name) + ": " + jsonQuote(spec.constraint.toString());
            // The count goes up before the comparison, so the last entry gets no comma, which JSON
            // forbids there. With two dependencies, 1 < 2 adds a comma and 2 < 2 does not.
            out += ++index < manifest.dependencies.size() ? ",\n" : "\n";
        }
        out += "  }\n}\n";
    } else {
        out = "Dependencies\n\n";
        for (const auto& [name, spec] : manifest.dependencies) {
            std::string padded = name;
            // The check matters because resize would cut a longer name down to 24 characters. A
            // name of 5 gets 19 spaces.
            if (padded.size() < 24) padded.resize(24, ' ');
            out += padded + spec.constraint.toString() + "\n";
        }
    }
    std::cout << out;
    return 0;
}

int CommandDispatcher::cmdSearch(const Args& args) {
    requireTextOutput(args, "search");
    // A missing word is not an error here, unlike in cmdInfo: the registry is asked with an empty
    // query.
    std::string query = args.positionals.empty() ? "" : args.positionals.front();
    requireOnline("searching the registry");
    std::shared_ptr<IRegistry> registry = getDefaultRegistry();
    std::vector<SearchResult> results = registry->search(query);
    std::cout << "Packages matching \"" << query << "\"\n\n";
    if (results.empty()) std::cout << "  No packages found matching query.\n";
    for (const SearchResult& result : results) {
        std::cout << result.name << "\n";
        if (!result.description.empty()) std::cout << "  " << result.description << "\n";
        std::cout << "  latest: " << result.latest.toString() << "\n\n";
    }
    std::cout << "Browse packages online: " << registry->getRegistryUrl() << "/#packages\n";
    return 0;
}

int CommandDispatcher::cmdInfo(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName, "Missing package name. Usage: vsm info <package>", "",
                           ExitCode::UsageError);
    const std::string& name = args.positionals.front();
    std::string reason;
    // Checked before requireOnline, so a malformed name is reported as such whether or not vsm is
    // offline. The exit code is the general failure, not the InvalidProjectName that cmdNew uses.
    if (!Manifest::isValidPackageName(name, &reason))
        throw VsmException(ErrorCode::InvalidPackageName,
                           "'" + name + "' is not a valid package name: " + reason + ".", "", ExitCode::GeneralFailure);
    requireOnline("asking the registry about '" + name + "'");
    auto detail = getDefaultRegistry()->getPackageDetail(name);
    // An empty result is taken to mean that the registry has no such package.
    if (!detail)
        throw VsmException(ErrorCode::PackageNotFound, "Package '" + name + "' not found.", "",
                           ExitCode::GeneralFailure);
    std::string out;
    if (args.hasFlag("json")) {
        // jsonQuote supplies the surrounding quotes, so none are written here. Any field added
        // must go through it too, since descriptions and licences may hold characters that JSON
        // needs escaped.
        out = "{\n  \"name\": " + jsonQuote(detail->name) + ",\n  \"latest\": " + jsonQuote(detail->latest.toString()) +
              ",\n  \"license\": " + jsonQuote(detail->license) + ",\n  \"description\": " +
              jsonQuote(detail->description) + ",\n  \"versions\": [";
        // The separator goes before each element but the first, so no versions give [] and two
        // give ["1.0.0", "1.1.0"].
        for (size_t i = 0; i < detail->versions.size(); ++i)
            out += (i ? ", " : "") + jsonQuote(detail->versions[i].toString());
        out += "]\n}\n";
    } else {
        // Each label is padded to 13 characters, the width of "Description: ", so the values line
        // up; a longer label means padding the others again.
        out = "Name:        " + detail->name + "\nLatest:      " + detail->latest.toString() +
              "\nLicense:     " + detail->license + "\nDescription: " + detail->description + "\n\nVersions:\n";
        for (const Version& version : detail->versions) out += "  " + version.toString() + "\n";
    }
    std::cout << out;
    return 0;
}

}  // namespace vsm
