/*
 * Takes a parsed command line through to an exit status. dispatch first applies the global
 * switches, then answers help and version itself, and otherwise looks the command up in a table
 * and hands the row to runHandler. There the dry-run and locking rules are applied by command
 * word, and exceptions become messages and statuses. A new command therefore needs a row in the
 * table and, where they apply, its word in the lists below it.
 */
#include "vsm/tool/CommandDispatcher.h"

#include "vsm/model/VsmException.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/OfflineMode.h"
#include "vsm/tool/ProjectLock.h"
#include "vsm/tool/RemoteRegistry.h"

#include <algorithm>
#include <cstdlib>

#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

namespace vsm {

namespace {

using Handler = int (*)(const Args&);

// One row of the command table: the exact word to type and the function it runs.
struct CommandEntry {
    const char* word;
    Handler handler;
};

// Searched from top to bottom for an exact match, so abbreviations are not recognised. "help" and
// "version" are absent because dispatch answers them before the search.
const CommandEntry COMMANDS[] = {
    {"init", &CommandDispatcher::cmdInit},
    {"new", &CommandDispatcher::cmdNew},
    {"add", &CommandDispatcher::cmdAdd},
    {"remove", &CommandDispatcher::cmdRemove},
    {"install", &CommandDispatcher::cmdInstall},
    {"update", &CommandDispatcher::cmdUpdate},
    {"list", &CommandDispatcher::cmdList},
    {"tree", &CommandDispatcher::cmdTree},
    {"build", &CommandDispatcher::cmdBuild},
    {"run", &CommandDispatcher::cmdRun},
    {"clean", &CommandDispatcher::cmdClean},
    {"check", &CommandDispatcher::cmdCheck},
    {"test", &CommandDispatcher::cmdTest},
    {"package", &CommandDispatcher::cmdPackage},
    {"publish", &CommandDispatcher::cmdPublish},
    {"login", &CommandDispatcher::cmdLogin},
    {"logout", &CommandDispatcher::cmdLogout},
    {"whoami", &CommandDispatcher::cmdWhoami},
    {"search", &CommandDispatcher::cmdSearch},
    {"info", &CommandDispatcher::cmdInfo},
    {"cache", &CommandDispatcher::cmdCache},
};

// Commands that change the project run under its lock (but not under --dry-run,
// with which they change nothing).
const std::string_view CHANGES_PROJECT[] = {"add", "remove", "install", "update", "clean", "package", "publish"};
// Commands with nothing to preview refuse --dry-run before anything happens;
// every other command previews under it or changes nothing anyway.
const std::string_view NO_DRY_RUN[] = {"init", "new", "run", "test", "login"};

// N is deduced from the array, so a list can grow without a count to keep in step. The words are
// compared by content, not by pointer.
template <size_t N>
bool listed(const std::string_view (&words)[N], const std::string& word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Plain text that is not derived from COMMANDS, so a command added or renamed there must be
// changed here by hand.
const char* const HELP_TEXT =
    "Vesk Package Manager (vsm) 1.2.0\n"
    "\n"
    "Usage:\n"
    "  vsm <command> [arguments] [options]\n"
    "\n"
    "Project Commands:\n"
    "  new <name>            Create a new Vesk project\n"
    "  init [name]           Initialize an existing directory as a Vesk package\n"
    "  build                 Compile the current project\n"
    "  run [-- <args>]       Run project entry point with arguments\n"
    "  check                 Type check project without executing\n"
    "  test                  Run automated unit test suite\n"
    "  clean                 Remove project packages and build cache\n"
    "\n"
    "Dependency Commands:\n"
    "  add <pkg>[@version]   Add dependency to vesk.toml and install\n"
    "  remove <pkg>          Remove dependency from vesk.toml\n"
    "  install               Install all dependencies from lockfile/manifest\n"
    "  update [pkg]          Update dependencies to latest compatible versions\n"
    "  list                  List direct dependencies\n"
    "  tree                  Display visual dependency tree\n"
    "\n"
    "Package & Registry Commands:\n"
    "  package               Build .vsm package archive\n"
    "  publish [--token <t>] Publish package to registry (requires authentication)\n"
    "  login [--token <t>]   Authenticate with online registry\n"
    "  logout                Clear saved registry authentication\n"
    "  whoami                Display currently authenticated user\n"
    "  search <query>        Search for packages in online registry\n"
    "  info <pkg>            Show details and versions of a package\n"
    "  cache [clean|list]    Manage global package cache\n"
    "\n"
    "General Options:\n"
    "  -v, -vv, -vvv         Verbose, debug, or trace output\n"
    "  --json                Emit machine-readable JSON output\n"
    "  --offline             Disable all network operations\n"
    "  --dry-run             Preview changes without modifying files\n"
    "  --help, -h            Show this help message\n";

// Runs one handler and gives the process its status: the handler's own result, 2 for a refused dry
// run, the code carried by a VsmException, or 1 for another standard exception.
int runHandler(const CommandEntry& entry, const Args& args) {
    bool dryRun = args.hasFlag("dry-run");
    // Checked before the lock is taken and the handler called, so "vsm login --dry-run" ends with
    // 2 having done neither.
    if (dryRun && listed(NO_DRY_RUN, entry.word)) {
        Logger::instance().error(std::string("'vsm ") + entry.word +
                                 "' has no dry run: nothing was done. Run it without --dry-run.");
        return 2;
    }
    try {
        // Empty for commands that need no lock. Otherwise it holds the lock until the handler has
        // returned or thrown. It stands inside the try block so that an exception from taking the
        // lock is reported like one from the handler.
        std::optional<ProjectLock> lock;
        if (!dryRun && listed(CHANGES_PROJECT, entry.word)) lock.emplace();
        return entry.handler(args);
    } catch (const VsmException& e) {
        // Standard output is flushed first, so that what the handler already printed comes before
        // the error on a shared terminal.
        std::cout.flush();
        e.print(std::cerr);
        return static_cast<int>(e.exitCode);
    } catch (const std::exception& e) {
        std::cout.flush();
        Logger::instance().error(std::string("Unexpected error: ") + e.what());
        return 1;
    }
}

}  // namespace

// An empty VSM_REGISTRY counts as unset. Each call makes a new registry object, shared by nobody
// but the caller's copies.
std::shared_ptr<IRegistry> CommandDispatcher::getDefaultRegistry() {
    const char* url = std::getenv("VSM_REGISTRY");
    return std::make_shared<RemoteRegistry>(url && *url ? url : RemoteRegistry::defaultRegistryUrl());
}

int CommandDispatcher::cmdHelp(const Args&) {
    std::cout << HELP_TEXT;
    return 0;
}

// The version number also stands in the first line of HELP_TEXT; the two must change together.
int CommandDispatcher::cmdVersion(const Args&) {
    std::cout << "vsm 1.2.0 (Vesk Package Manager)\n";
    return 0;
}

int CommandDispatcher::dispatch(const Args& args) {
    Logger& logger = Logger::instance();
    // The checks run in rising order, so the highest level wins: "-v -vvv" gives 3. Without any of
    // them the logger keeps the level it had.
    if (args.hasFlag("v")) logger.verbosity = 1;
    if (args.hasFlag("vv")) logger.verbosity = 2;
    if (args.hasFlag("vvv")) logger.verbosity = 3;
    if (args.hasFlag("json")) logger.json = true;
    // Requested before a handler is chosen, so the whole command runs under it.
    if (args.hasFlag("offline")) requestOfflineMode();

    // Help comes before the table search: "vsm build --help" prints the text and builds nothing. A
    // bare "vsm" does the same and returns 0.
    if (args.command.empty() || args.command == "help" || args.hasFlag("help") || args.hasFlag("h"))
        return cmdHelp(args);
    if (args.command == "version" || args.hasFlag("version")) return cmdVersion(args);

    for (const CommandEntry& entry : COMMANDS) {
        if (args.command != entry.word) continue;
        return runHandler(entry, args);
    }
    // Reached only when no row matched. The status 2 is the one a refused dry run gives, apart
    // from the 1 of an unexpected error.
    logger.error("Unknown command '" + args.command + "'. Run 'vsm help' for usage.");
    return 2;
}

}  // namespace vsm
