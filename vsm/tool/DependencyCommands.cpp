// vsm add and vsm remove: edit vesk.toml, then run the install procedure.
#include "vsm/model/ManifestEditor.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/LockfileSource.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/ProjectFiles.h"

#include <algorithm>

namespace vsm {

namespace {

// A registry dependency's constraint: the given text, or "^" and the newest
// version. Offline, the releases are those vesk.lock records.
Constraint registryConstraint(const std::string& name, const std::string& text) {
    // Both branches only gather candidates. A project without vesk.lock gets an empty Lockfile
    // offline, so the lookup still runs and the emptiness check below decides.
    std::vector<Version> versions;
    if (offlineMode()) {
        std::optional<Lockfile> lockfile = ProjectFiles::readLockfile();
        versions = LockfileSource(lockfile ? *lockfile : Lockfile()).getAvailableVersions(name);
    } else {
        versions = CommandDispatcher::getDefaultRegistry()->getAvailableVersions(name);
    }
    // Checked before the constraint text is parsed, so an unknown package is reported as not found
    // even when its constraint is malformed too. It also keeps versions.back() below valid.
    if (versions.empty())
        throw VsmException(ErrorCode::PackageNotFound, "Package '" + name + "' was not found in the registry.", "",
                           ExitCode::GeneralFailure);
    std::sort(versions.begin(), versions.end());
    if (!text.empty()) {
        // A given constraint is checked only for its syntax here. Whether a release satisfies it
        // is settled later, when installProject resolves the graph.
        auto constraint = Constraint::parse(text);
        if (!constraint)
            throw VsmException(ErrorCode::InvalidVersion, "Invalid version constraint: " + text, "",
                               ExitCode::GeneralFailure);
        return *constraint;
    }
    // The ascending sort puts the newest version last: if that is 1.4.2, the text parsed is
    // "^1.4.2".
    return *Constraint::parse("^" + versions.back().toString());
}

}  // namespace

// Changes the manifest in memory, renders the new vesk.toml text from it and passes both to
// installProject. That writes the text only after the packages are in place, so a failed resolve
// or download leaves vesk.toml as it was.
int CommandDispatcher::cmdAdd(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName, "Missing package name. Usage: vsm add <package>[@version]",
                           "", ExitCode::UsageError);
    std::string original;
    Manifest manifest = ProjectFiles::readManifest(&original);
    const std::string& word = args.positionals.front();
    // Splits at the first "@": "json@^1.2" gives "json" and "^1.2". Without one, substr takes the
    // whole word, and an empty constraint, as in "json@", counts as none given.
    size_t at = word.find('@');
    std::string name = word.substr(0, at);
    std::string constraintText = at == std::string::npos ? "" : word.substr(at + 1);
    std::string reason;
    if (!Manifest::isValidPackageName(name, &reason))
        throw VsmException(ErrorCode::InvalidPackageName,
                           "'" + name + "' is not a valid package name: " + reason + ".", "", ExitCode::GeneralFailure);

    DependencySpec spec;
    spec.name = name;
    // A path wins over a git address when both flags are given, and neither asks the registry at
    // this point.
    if (args.hasFlag("path")) {
        spec.kind = DependencyKind::Path;
        spec.path = args.getOption("path");
    } else if (args.hasFlag("git")) {
        spec.kind = DependencyKind::Git;
        spec.git = args.getOption("git");
        if (args.hasFlag("branch")) spec.branch = args.getOption("branch");
        if (args.hasFlag("tag")) spec.tag = args.getOption("tag");
        if (args.hasFlag("rev")) spec.rev = args.getOption("rev");
    } else {
        spec.constraint = registryConstraint(name, constraintText);
    }

    std::string constraint = spec.constraint.toString();
    // Comes after the registry lookup, so a dry run still fails for an unknown package, but before
    // the graph is resolved.
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would add dependency '" + name + "' with constraint '" + constraint + "'");
        return 0;
    }
    bool dev = args.hasFlag("dev");
    // The map is keyed by name, so adding a development dependency again replaces its earlier
    // entry.
    if (dev) manifest.devDependencies[name] = spec;
    else manifest.addDependency(spec);
    Logger::instance().info("Adding", name + " v" + constraint + " to dependencies");
    std::string text = ManifestEditor::textFor(original, manifest, dev ? "dev-dependencies" : "dependencies", name);
    return installProject(args, manifest, &text, {});
}

int CommandDispatcher::cmdRemove(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName,
                           "Missing package name to remove. Usage: vsm remove <package>", "", ExitCode::UsageError);
    const std::string& name = args.positionals.front();
    std::string original;
    Manifest manifest = ProjectFiles::readManifest(&original);
    bool regular = manifest.removeDependency(name);
    // The short circuit matters because erase changes the manifest: development dependencies are
    // touched only when the regular ones had no such name.
    if (!regular && manifest.devDependencies.erase(name) == 0)
        throw VsmException(ErrorCode::DependencyNotFound, "Dependency '" + name + "' is not listed in vesk.toml.", "",
                           ExitCode::GeneralFailure);
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would remove dependency '" + name + "'");
        return 0;
    }
    Logger::instance().info("Removing", name + " from dependencies");
    std::string text = ManifestEditor::textFor(original, manifest, regular ? "dependencies" : "dev-dependencies", name);
    std::vector<std::string> removed;
    // The name lets pruneUnneeded delete the package's folder even if vesk.lock never recorded it,
    // as long as the new graph does not need it. A badly named entry can still be taken out of the
    // manifest, but names no folder to delete.
    if (Manifest::isValidDependencyName(name)) removed.push_back(name);
    return installProject(args, manifest, &text, removed);
}

}  // namespace vsm
