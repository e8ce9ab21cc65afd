#include "cli/CLI.h"

#include "cli/ChildProcess.h"
#include "cli/ExecutableFolder.h"

#include <iostream>

namespace vesk {

// `vesk ai`: Node.js runs the assistant script that ships beside `vesk`, with the user's
// words after "ai" as they were typed.
int CLI::aiCommand(const std::vector<std::string>& args)
{
    const std::optional<std::string> script = besideExecutable("VeskAI/bin/veskai.js");
    if (!script) {
        std::cerr << "Error: cannot locate the vesk program, so the assistant cannot be found." << std::endl;
        return 1;
    }
    std::vector<std::string> arguments{"node", *script};
    arguments.insert(arguments.end(), args.begin(), args.end());
    return runChildProcess("node", arguments, true);
}

} // namespace vesk
