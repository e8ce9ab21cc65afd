/*
 * Runs the vesk program on a project to build, run, check or test it, and removes its packages
 * folder. The build, run and check paths load the manifest, find the entry file and pass it to
 * executeCompiler, whose status becomes true, or false with a message. A workspace build goes
 * through its members in turn, each with a builder of its own, and hands one shared set down the
 * recursion to detect cycles.
 */
#include "vsm/tool/ProjectBuilder.h"

#include "vsm/tool/Logger.h"
#include "vsm/tool/TreeRemoval.h"

#include <csignal>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace vsm {

namespace {

// Only a missing path counts as absent. Another error, such as a folder that may not be searched,
// throws, so that it is not mistaken for a missing file.
bool pathExists(const fs::path& path) {
    std::error_code ec;
    bool found = fs::exists(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw fs::filesystem_error("cannot inspect", path, ec);
    return found;
}

void memberLine(const std::string& member) {
    Logger& logger = Logger::instance();
    if (logger.json) return;
    if (logger.color) std::cout << "\x1b[1;36mPackage\x1b[0m " << member << "\n";
    else std::cout << "Package " << member << "\n";
    std::cout.flush();
}

// Lets a caller set the message and return false in one statement; a null `error` drops the
// message.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool ProjectBuilder::loadManifest(std::string* error) {
    // The manifest is read once for each builder, so later calls on the same object do not see
    // changes to the file.
    if (manifest) return true;
    fs::path path = projectDir / "vesk.toml";
    if (!pathExists(path)) return fail(error, "No vesk.toml manifest found in " + projectDir.string());
    manifest = Manifest::fromFile(path.string(), error);
    return manifest.has_value();
}

std::string ProjectBuilder::findVeskExecutable() {
    // Never a folder relative to the project: a project must not choose the program vsm starts.
    char buffer[4096];
    // readlink adds no closing NUL, so one byte of the buffer is kept for it.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        buffer[length] = '\0';
        fs::path folder = fs::path(buffer).parent_path();
        // For a vsm at /opt/x/bin/vsm this tries /opt/x/bin/vesk, then /opt/x/vesk.
        for (const fs::path& candidate : {folder / "vesk", folder / ".." / "vesk"}) {
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return fs::canonical(candidate, ec).string();
        }
    }
    // A bare name without a slash makes executeCompiler search PATH.
    return "vesk";
}

// Starts vesk and waits for it. The result is its exit code, 128 plus the signal number if a
// signal ended it, 127 if the program was not found, 126 if it could not be executed, and -1 for
// other failures. Arguments are passed as separate words without a shell, so spaces and quotes in
// them need no escaping.
int ProjectBuilder::executeCompiler(const std::string& command, const std::string& file,
                                    const std::vector<std::string>& args) {
    std::string program = findVeskExecutable();
    std::vector<std::string> words{program, command, file};
    words.insert(words.end(), args.begin(), args.end());
    Logger& logger = Logger::instance();
    if (logger.verbosity >= 2 && !logger.json) {
        std::cout << "  [DEBUG] Executing: \"" << program << "\" " << command << " \"" << file << "\"";
        for (const std::string& arg : args) std::cout << " \"" << arg << "\"";
        std::cout << "\n";
    }
    // The child writes to the same streams directly, so text still buffered here would otherwise
    // appear after its output.
    std::cout.flush();
    std::cerr.flush();

    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must stay unchanged until the child has
    // been started.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child gets the default handlers back; vsm itself waits through a Ctrl-C.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    // Set before the spawn, so that no moment is left in which Ctrl-C would end vsm and not wait
    // for the child. An ignored signal stays ignored across exec, which is why the attributes
    // above reset both for the child.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t child = 0;
    int spawned = program.find('/') == std::string::npos
                      ? posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ)
                      : posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    int result;
    if (spawned == ENOENT) {
        result = 127;
    } else if (spawned == EACCES || spawned == ENOEXEC) {
        result = 126;
    } else if (spawned != 0) {
        result = -1;
    } else {
        int status = 0;
        // An interrupted wait is repeated; otherwise `status` would be read before the child had
        // ended.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by SIGINT, signal 2, gives 130, as a shell would report it.
        if (WIFEXITED(status)) result = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
        else result = -1;
    }
    // Reached whether or not the spawn worked, so vsm always gets its earlier handlers back.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

bool ProjectBuilder::entryFile(fs::path& entry, std::string* error) {
    if (!loadManifest(error)) return false;
    entry = projectDir / manifest->entry;
    if (!pathExists(entry)) return fail(error, "Entry file does not exist: " + entry.string());
    return true;
}

bool ProjectBuilder::build(bool workspace, std::string* error) {
    std::set<std::string> building;
    return buildProject(workspace, building, error);
}

bool ProjectBuilder::buildProject(bool workspace, std::set<std::string>& building, std::string* error) {
    if (!loadManifest(error)) return false;
    // Members are built with `workspace` false, but a member whose manifest declares a workspace
    // still takes this branch, so workspaces may be nested.
    if (workspace || manifest->isWorkspace) return buildWorkspace(building, error);
    fs::path entry;
    if (!entryFile(entry, error)) return false;
    Logger::instance().info("Compiling", manifest->package.name + " v" + manifest->package.version.toString());
    int status = executeCompiler("check", entry.string(), {});
    if (status != 0) return fail(error, "Compilation failed with exit code " + std::to_string(status));
    return true;
}

bool ProjectBuilder::buildWorkspace(std::set<std::string>& building, std::string* error) {
    // A workspace that names itself, or two that name each other, would build forever.
    std::error_code ec;
    // The resolved path is the key, so that two spellings of one folder, or a link to it, count as
    // the same workspace.
    std::string self = fs::weakly_canonical(projectDir, ec).string();
    if (!building.insert(self).second)
        return fail(error, "Workspace member " + projectDir.string() + " is already being built (a workspace cycle).");
    Logger::instance().info("Building", "workspace members...");
    for (const std::string& member : manifest->workspaceMembers) {
        memberLine(member);
        ProjectBuilder memberBuilder(projectDir / member);
        // The first member that fails ends the whole build, and its message is passed up as it is.
        if (!memberBuilder.buildProject(false, building, error)) return false;
    }
    // The set holds only the workspaces being built at this moment. Without the removal, a
    // workspace reached through two different parents would be refused as a cycle on its second
    // visit.
    building.erase(self);
    return true;
}

bool ProjectBuilder::run(const std::vector<std::string>& args, std::string* error) {
    fs::path entry;
    if (!entryFile(entry, error)) return false;
    Logger::instance().info("Running", manifest->package.name + " (" + entry.string() + ")");
    int status = executeCompiler("run", entry.string(), args);
    if (status != 0) return fail(error, "Execution failed with exit code " + std::to_string(status));
    return true;
}

bool ProjectBuilder::check(std::string* error) {
    fs::path entry;
    if (!entryFile(entry, error)) return false;
    Logger::instance().info("Checking", manifest->package.name);
    int status = executeCompiler("check", entry.string(), {});
    if (status != 0) return fail(error, "Type check failed with exit code " + std::to_string(status));
    return true;
}

bool ProjectBuilder::test(const std::vector<std::string>& args, std::string* error) {
    fs::path tests = projectDir / "tests";
    // No manifest is loaded here, so tests also run in a folder without vesk.toml; lacking a tests
    // folder, the whole project folder is passed on.
    fs::path target = pathExists(tests) ? tests : projectDir;
    Logger::instance().info("Testing", projectDir.filename().string());
    int status = executeCompiler("test", target.string(), args);
    if (status != 0) return fail(error, "Tests failed with exit code " + std::to_string(status));
    return true;
}

bool ProjectBuilder::clean(std::string* error) {
    // Everything removable goes; what stays is reported instead of a success line.
    std::vector<std::string> failures = removeTree(projectDir / "packages");
    if (!failures.empty()) return fail(error, "Could not remove:\n" + describeRemovalFailures(failures));
    Logger::instance().info("Cleaned", "project packages and build cache.");
    return true;
}

}  // namespace vsm
