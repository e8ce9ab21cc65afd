// The toolchain's updater. No update source or backup store is configured in this build, so
// it reports what is installed and says plainly that it changed nothing.
#include "cli/Version.h"

#include <iostream>
#include <string>

namespace {

// Help that was asked for goes to standard output with status 0; after an unknown command it goes
// to standard error with status 1.
void printUsage(std::ostream& out)
{
    out << "Usage: VeskUpdater.exe <update|rollback> [component]\n"
           "Components: vesk, vsm, all (the default)\n";
}

// The match is exact and case-sensitive, so "VSM" or an empty argument is refused.
bool knownComponent(const std::string& component)
{
    return component == "vesk" || component == "vsm" || component == "all";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage(std::cout);
        return 0;
    }
    const std::string command = argv[1];
    // Arguments after the second are not looked at.
    const std::string component = argc > 2 ? argv[2] : "all";
    // Help is answered before the component is checked, so "help xyz" still succeeds.
    if (command == "help" || command == "--help" || command == "-h") {
        printUsage(std::cout);
        return 0;
    }
    if (command != "update" && command != "rollback") {
        std::cerr << "VeskUpdater: unknown command '" << command << "'\n";
        printUsage(std::cerr);
        return 1;
    }
    if (!knownComponent(component)) {
        std::cerr << "VeskUpdater: unknown component '" << component << "' (expected vesk, vsm or all)\n";
        return 1;
    }
    // The text has to read well after "update of" and "nothing of": "vsm" stays as it is, while
    // "all" becomes "vesk or vsm".
    const std::string what = component == "all" ? "vesk or vsm" : component;
    std::cout << "VeskUpdater: installed version " << vesk::TOOLCHAIN_VERSION << " (vesk and vsm ship together)\n";
    if (command == "update")
        std::cout << "VeskUpdater: no update source is configured, so no update of " << what
                  << " was looked for or installed.\n";
    else
        std::cout << "VeskUpdater: no backup is stored, so nothing of " << what << " was rolled back.\n";
    return 0;
}
