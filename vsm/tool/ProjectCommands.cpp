// vsm new and vsm init: a manifest, an entry file and, for new, the usual project files.
#include "vsm/model/AtomicFile.h"
#include "vsm/model/Manifest.h"
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/Logger.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// The name goes into the Vesk string literal unescaped, so callers must pass one that has been
// checked: cmdNew rejects an invalid name and cmdInit swaps it for a fixed one. For "demo" the
// program prints "Hello from demo!".
std::string entrySource(const std::string& name) {
    return "function main(): int {\n"
           "    println(\"Hello from " + name + "!\")\n"
           "    return 0\n"
           "}\n";
}

// Sets the name alone; everything else keeps the defaults of Manifest, so both commands write the
// same kind of manifest.
Manifest projectManifest(const std::string& name) {
    Manifest manifest;
    manifest.package.name = name;
    return manifest;
}

// Looks at the path itself without following links, so a dangling symbolic link still counts as
// taken and is not written over.
bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Turns a failed write into an exception, which is what triggers the clean-up in cmdNew.
// `shownName` is the path as the user knows it, relative to the project.
void writeProjectFile(const fs::path& path, const std::string& content, const std::string& shownName) {
    std::string error;
    if (!writeFileAtomically(path.string(), content, &error))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write " + shownName + ": " + error, "",
                           ExitCode::GeneralFailure);
}

}  // namespace

int CommandDispatcher::cmdNew(const Args& args) {
    if (args.positionals.empty())
        throw VsmException(ErrorCode::InvalidPackageName, "Missing project name. Usage: vsm new <project-name>", "",
                           ExitCode::UsageError);
    const std::string& name = args.positionals.front();
    std::string reason;
    if (!Manifest::isValidPackageName(name, &reason))
        throw VsmException(ErrorCode::InvalidPackageName, "Invalid package name '" + name + "': " + reason, "",
                           ExitCode::InvalidProjectName);
    fs::path project = fs::current_path() / name;
    // Must stay ahead of the try block: the handler there deletes the whole folder, which would
    // otherwise be one the user already had.
    if (pathExists(project))
        throw VsmException(ErrorCode::FileSystemError, "Directory '" + name + "' already exists.", "",
                           ExitCode::GeneralFailure);

    // The folder did not exist, so a failed write takes the whole half-made project away again.
    try {
        fs::create_directories(project / "src");
        writeProjectFile(project / "vesk.toml", projectManifest(name).toString(), "vesk.toml");
        writeProjectFile(project / "src" / "main.vesk", entrySource(name), "src/main.vesk");
        writeProjectFile(project / ".gitignore", "packages/\n*.vsm\nbuild/\ntarget/\n", ".gitignore");
        writeProjectFile(project / "README.md", "# " + name + "\n\nA new Vesk programming language project.\n",
                         "README.md");
    } catch (...) {
        // The error code overload keeps a failed removal from throwing, so the user sees the error
        // that stopped the command.
        std::error_code ec;
        fs::remove_all(project, ec);
        throw;
    }
    Logger::instance().info("Created", "binary (application) `" + name + "` package");
    return 0;
}

int CommandDispatcher::cmdInit(const Args& args) {
    fs::path folder = fs::current_path();
    std::string name = args.positionals.empty() ? folder.filename().string() : args.positionals.front();
    // Unlike cmdNew, an unusable name is no error here, whether it came from the folder or the
    // command line: the project becomes "my-project".
    if (!Manifest::isValidPackageName(name)) name = "my-project";
    if (pathExists(folder / "vesk.toml"))
        throw VsmException(ErrorCode::ManifestParseError, "Directory already contains a vesk.toml manifest.", "",
                           ExitCode::GeneralFailure);
    if (!projectManifest(name).saveToFile((folder / "vesk.toml").string()))
        throw VsmException(ErrorCode::ManifestParseError, "Failed to write vesk.toml.", "",
                           ExitCode::GeneralFailure);
    fs::create_directories(folder / "src");
    // An existing entry file is kept, so init can be run in a folder that already holds source.
    if (!pathExists(folder / "src" / "main.vesk"))
        writeProjectFile(folder / "src" / "main.vesk", entrySource(name), "src/main.vesk");
    Logger::instance().info("Initialized", "Vesk package '" + name + "' at " + folder.string());
    return 0;
}

}  // namespace vsm
