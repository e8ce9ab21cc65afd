/*
 * Finds an updater program beside the running executable and hands it a command word with the
 * user's arguments. Both CLI commands go through executeUpdater, differ in that word alone, and
 * return its result as their own.
 */
#include "cli/Updater.h"

#include "cli/CLI.h"
#include "cli/ChildProcess.h"
#include "cli/ExecutableFolder.h"

#include <iostream>
#include <sys/stat.h>

namespace vesk {

namespace {

// Where an updater may stand, relative to the folder of `vesk`, in the order they are tried.
constexpr const char* UPDATER_CANDIDATES[] = {
    "VeskUpdater.exe",
    "build/VeskUpdater/Release/VeskUpdater.exe",
    "build/VeskUpdater/Debug/VeskUpdater.exe",
    "VeskUpdater/VeskUpdater.exe",
};

bool exists(const std::string& path)
{
    // The keyword struct is needed here, because the function stat hides the type of the same
    // name.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

int executeUpdater(const std::string& command, const std::vector<std::string>& args)
{
    for (const char* candidate : UPDATER_CANDIDATES) {
        std::optional<std::string> path = besideExecutable(candidate);
        if (!path || !exists(*path))
            continue;
        // The list starts with the program's own path, so "update" with "--x" becomes {path,
        // "update", "--x"}.
        std::vector<std::string> arguments{*path, command};
        arguments.insert(arguments.end(), args.begin(), args.end());
        // The first candidate that exists settles the result: if its run fails, no later one is
        // tried.
        return runChildProcess(*path, arguments, false);
    }
    std::cerr << "Error: VeskUpdater.exe not found. Please ensure VeskUpdater is compiled and in the same "
                 "directory as vesk.exe."
              << std::endl;
    return 1;
}

int CLI::updateCommand(const std::vector<std::string>& args) { return executeUpdater("update", args); }

int CLI::rollbackCommand(const std::vector<std::string>& args) { return executeUpdater("rollback", args); }

} // namespace vesk
