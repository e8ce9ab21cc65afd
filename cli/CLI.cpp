/*
 * Turns the command line into one call of a command method and hands its int back as the result.
 * CLI::run compares argv[1] with the command names in order, the first match wins, and the words
 * after it are passed on; web and fmt first go through dispatchers of their own that sort out
 * subcommands and options. A missing file or an unknown word is reported on standard error with
 * result 1, while a bare `vesk` or `vesk web` prints its help and gives 0.
 */
#include "cli/CLI.h"

#include <cstring>
#include <iostream>

namespace vesk {

namespace {

// Copies argv[first] up to argv[argc - 1]; when first equals argc the loop does not run and the
// list is empty. `vesk run a.vesk x y` with first = 3 gives x and y.
std::vector<std::string> argumentsFrom(int first, int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = first; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

int missingFile(const char* command, const char* usage) {
    std::cerr << "Error: missing file argument for '" << command << "'. Usage: " << usage << std::endl;
    return 1;
}

bool isSourcePath(const std::string& word) {
    static const std::string extension = ".vesk";
    // The strict > keeps a bare ".vesk" from counting as a source path and the unsigned
    // subtraction from wrapping. "a.vesk" has 6 characters against 5, so the comparison starts at
    // position 1.
    return word.size() > extension.size() && word.compare(word.size() - extension.size(), extension.size(), extension) == 0;
}

int webDispatch(int argc, char** argv) {
    if (argc < 3) {
        CLI::printWebUsage();
        return 0;
    }
    std::string subcommand = argv[2];
    // Relies on the argc check above: argv + 3 must not pass argv + argc. With argc == 3 the range
    // is empty.
    std::vector<std::string> arguments(argv + 3, argv + argc);
    if (subcommand == "create" && argc < 4) {
        std::cerr << "Error: missing project name. Usage: vesk web create <name>" << std::endl;
        return 1;
    }
    for (const char* known : {"create", "dev", "build", "preview", "check", "clean"})
        if (subcommand == known)
            return CLI::webCommand(subcommand, arguments);
    std::cerr << "Error: unknown web subcommand '" << subcommand << "'. Run 'vesk web' for available subcommands."
              << std::endl;
    return 1;
}

int formatDispatch(int argc, char** argv) {
    const char* usage = "vesk fmt <file.vesk> [--write]";
    std::string file;
    bool write = false;
    // Flags may stand before or after the file: `vesk fmt -w a.vesk` and `vesk fmt a.vesk -w` give
    // the same call.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--write" || arg == "-w")
            write = true;
        else if (file.empty())
            file = arg; // the first name wins; an empty one leaves room for the next
    }
    if (file.empty())
        return missingFile("fmt", usage);
    return CLI::formatCommand(file, write);
}

} // namespace

int CLI::run(int argc, char** argv) {
    if (argc < 2) {
        printHelp();
        return 0;
    }
    const std::string command = argv[1];
    if (command == "help" || command == "-h" || command == "--help") {
        printHelp();
        return 0;
    }
    if (command == "version" || command == "-v" || command == "--version") {
        printVersion();
        return 0;
    }
    if (command == "run") {
        if (argc < 3)
            return missingFile("run", "vesk run <file.vesk>");
        return runCommand(argv[2], argumentsFrom(3, argc, argv));
    }
    if (command == "check") {
        if (argc < 3)
            return missingFile("check", "vesk check <file.vesk>");
        return checkCommand(argv[2]);
    }
    if (command == "build") {
        if (argc < 3)
            return missingFile("build", "vesk build <file.vesk>");
        return buildCommand(argv[2]);
    }
    if (command == "test")
        return testCommand(argc > 2 ? argv[2] : "tests");
    if (command == "update")
        return updateCommand(argumentsFrom(2, argc, argv));
    if (command == "rollback")
        return rollbackCommand(argumentsFrom(2, argc, argv));
    if (command == "lsp")
        return lspCommand();
    if (command == "dap")
        return dapCommand();
    if (command == "web")
        return webDispatch(argc, argv);
    if (command == "ai")
        return aiCommand(argumentsFrom(2, argc, argv));
    if (command == "format" || command == "fmt")
        return formatDispatch(argc, argv);
    // Tested after all command names, so those take precedence. The path is argv[1] here, hence
    // arguments from 2 where `run` takes them from 3.
    if (isSourcePath(command))
        return runCommand(command, argumentsFrom(2, argc, argv));
    std::cerr << "Error: unknown command '" << command << "'. Run 'vesk help' for available commands." << std::endl;
    return 1;
}

} // namespace vesk
