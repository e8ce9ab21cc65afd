#include "cli/CLI.h"

#include "web/WebProject.h"

#include <iostream>

namespace vesk {

namespace {

constexpr int DEV_SERVER_PORT = 3000;

// The folder (the first argument that is no option, "." when none) and the first port of
// `--port N` or `--port=N`. False, with a message on standard error, for a bad port.
bool serverArguments(const std::vector<std::string>& arguments, std::string& folder, int& port) {
    folder.clear();
    port = DEV_SERVER_PORT;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (argument == "--port") {
            if (i + 1 == arguments.size()) {
                std::cerr << "Error: --port needs a number from 0 to 65535." << std::endl;
                return false;
            }
            value = arguments[++i];
        } else if (argument.rfind("--port=", 0) == 0) {
            value = argument.substr(7);
        } else {
            if (folder.empty()) folder = argument;
            continue;
        }
        bool digits = !value.empty() && value.size() <= 5;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::stoi(value) > 65535) {
            std::cerr << "Error: invalid port '" << value << "': give a number from 0 to 65535." << std::endl;
            return false;
        }
        port = std::stoi(value);
    }
    if (folder.empty()) folder = ".";
    return true;
}

} // namespace

int CLI::webCommand(const std::string& subcommand, const std::vector<std::string>& arguments) {
    if (subcommand == "dev" || subcommand == "preview") {
        std::string folder;
        int port = 0;
        if (!serverArguments(arguments, folder, port)) return 1;
        return subcommand == "dev" ? WebProject::dev(folder, port) : WebProject::preview(folder, port);
    }
    const std::string directory = arguments.empty() ? std::string(".") : arguments.front();
    if (subcommand == "create") return WebProject::create(directory);
    if (subcommand == "build") return WebProject::build(directory);
    if (subcommand == "check") return WebProject::check(directory);
    if (subcommand == "clean") return WebProject::clean(directory);
    return 1; // the dispatcher lets only the six subcommands through
}

} // namespace vesk
