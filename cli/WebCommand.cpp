#include "cli/CLI.h"

#include "web/WebProject.h"

namespace vesk {

namespace {
constexpr int DEV_SERVER_PORT = 3000;
}

int CLI::webCommand(const std::string& subcommand, const std::string& directory) {
    if (subcommand == "create") return WebProject::create(directory);
    if (subcommand == "dev") return WebProject::dev(directory, DEV_SERVER_PORT);
    if (subcommand == "build") return WebProject::build(directory);
    if (subcommand == "preview") return WebProject::preview(directory, DEV_SERVER_PORT);
    if (subcommand == "check") return WebProject::check(directory);
    if (subcommand == "clean") return WebProject::clean(directory);
    return 1; // the dispatcher lets only the six subcommands through
}

} // namespace vesk
