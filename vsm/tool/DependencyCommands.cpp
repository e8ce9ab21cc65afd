// vsm add and vsm remove: edit vesk.toml, then run the install procedure.
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/PathSecurity.h"
#include "vsm/tool/ProjectFiles.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// A registry dependency's constraint: the given text, or "^" and the newest version.
Constraint registryConstraint(const std::string& name, const std::string& text) {
    std::vector<Version> versions = CommandDispatcher::getDefaultRegistry()->getAvailableVersions(name);
    if (versions.empty())
        throw VsmException(ErrorCode::PackageNotFound, "Package '" + name + "' was not found in the registry.", "",
                           ExitCode::GeneralFailure);
    std::sort(versions.begin(), versions.end());
    if (!text.empty()) {
        auto constraint = Constraint::parse(text);
        if (!constraint)
            throw VsmException(ErrorCode::InvalidVersion, "Invalid version constraint: " + text, "",
                               ExitCode::GeneralFailure);
        return *constraint;
    }
    return *Constraint::parse("^" + versions.back().toString());
}

}  // namespace

int CommandDispatcher::cmdAdd(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName, "Missing package name. Usage: vsm add <package>[@version]",
                           "", ExitCode::UsageError);
    Manifest manifest = ProjectFiles::readManifest();
    const std::string& word = args.positionals.front();
    size_t at = word.find('@');
    std::string name = word.substr(0, at);
    std::string constraintText = at == std::string::npos ? "" : word.substr(at + 1);

    DependencySpec spec;
    spec.name = name;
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
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would add dependency '" + name + "' with constraint '" + constraint + "'");
        return 0;
    }
    if (args.hasFlag("dev")) manifest.devDependencies[name] = spec;
    else manifest.addDependency(spec);
    ProjectFiles::saveManifest(manifest);
    Logger::instance().info("Adding", name + " v" + constraint + " to dependencies");
    return cmdInstall(args);
}

int CommandDispatcher::cmdRemove(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName,
                           "Missing package name to remove. Usage: vsm remove <package>", "", ExitCode::UsageError);
    const std::string& name = args.positionals.front();
    Manifest manifest = ProjectFiles::readManifest();
    if (!manifest.removeDependency(name) && manifest.devDependencies.erase(name) == 0)
        throw VsmException(ErrorCode::DependencyNotFound, "Dependency '" + name + "' is not listed in vesk.toml.", "",
                           ExitCode::GeneralFailure);
    if (args.hasFlag("dry-run")) {
        Logger::instance().info("Dry-run", "Would remove dependency '" + name + "'");
        return 0;
    }
    ProjectFiles::saveManifest(manifest);
    Logger::instance().info("Removing", name + " from dependencies");
    if (PathSecurity::isPlainComponent(name)) {
        std::error_code ec;
        fs::remove_all(fs::path("packages") / name, ec);
    }
    return cmdInstall(args);
}

}  // namespace vsm
