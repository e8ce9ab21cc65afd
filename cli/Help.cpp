/*
 * Holds the fixed texts for help, version and web usage, written to standard output and flushed at
 * once. The dispatcher in CLI::run and its web helper choose when to print them and which status
 * follows. Nothing ties the lists to those dispatchers: a command or subcommand added there must
 * be added here by hand.
 */
#include "cli/CLI.h"

#include "cli/Version.h"

#include <iostream>

namespace vesk {

void CLI::printHelp() {
    // Adjacent literals are joined into one string, so each line needs its own \n. Descriptions
    // start after 23 characters; the fmt entry is the longest and leaves just one space, so a
    // longer entry means moving the whole column.
    std::cout << "Usage: vesk <command> [arguments]\n"
                 "\n"
                 "Commands:\n"
                 "  run <file.vesk>      Compile, type-check, and execute a Vesk source file\n"
                 "  check <file.vesk>    Perform static type analysis and diagnostics without running\n"
                 "  build <file.vesk>    Compile and verify program for production readiness\n"
                 "  test [file/dir]      Run automated tests\n"
                 "  fmt <file> [--write] Format a Vesk source file (alias: format)\n"
                 "  lsp                  Start Language Server Protocol (LSP) server over stdio\n"
                 "  dap                  Start Debug Adapter Protocol (DAP) server over stdio\n"
                 "  web <subcommand>     Build, dev, and manage Vesk Web applications\n"
                 "  ai <subcommand>      VeskAI engineering assistant (chat, fix, explain, doctor)\n"
                 "  update [comp]        Check and install updates for Vesk toolchain / VSM\n"
                 "  rollback [comp]      Roll back to previous backup\n"
                 "  version              Display toolchain version and features\n"
                 "  help                 Display this help menu\n"
                 "\n"
                 "Examples:\n"
                 "  vesk run examples/hello.vesk\n"
                 "  vesk run examples/counter_app.vesk\n"
                 "  vesk check main.vesk\n"
                 "  vesk fmt main.vesk --write\n"
                 "  vesk lsp\n"
                 "  vesk dap\n"
                 "  vesk test tests/\n"
              << std::flush;
}

void CLI::printVersion() {
    // Only the version comes from a constant; the literal after it is separate because the
    // constant stands between them in the stream.
    std::cout << "Vesk Compiler & Runtime Toolchain " << TOOLCHAIN_VERSION << "\n"
                 "Language: Vesk (Explicitly Typed General-Purpose Language)\n"
              << std::flush;
}

void CLI::printWebUsage() {
    // Here descriptions start after 18 characters. The names must match the six that the web
    // dispatcher accepts. By the port rule stated at the end, the default of 3000 covers 3000 to
    // 3019.
    std::cout << "Vesk Web CLI\n"
                 "Usage: vesk web <subcommand> [args]\n"
                 "\n"
                 "Subcommands:\n"
                 "  create <name>   Create a new Vesk Web project\n"
                 "  dev [dir]       Build once, then serve dist/ (files are not watched)\n"
                 "  build [dir]     Compile to dist/: index.html, style.css and app.js\n"
                 "  preview [dir]   Serve the dist/ of an earlier build\n"
                 "  check [dir]     Check the project without writing dist/\n"
                 "  clean [dir]     Remove generated build artifacts\n"
                 "\n"
                 "dev and preview take --port N: the first port to try (default 3000; 0 lets the system\n"
                 "choose); when it is taken, the next of the 20 ports from N that is free.\n"
              << std::flush;
}

} // namespace vesk
