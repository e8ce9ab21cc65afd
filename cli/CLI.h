#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

class DiagnosticEngine;
class Program;

// The `vesk` command dispatcher. Stateless: every command builds what it needs and
// releases it before it returns. Results are exit statuses (0 success, 1 failure).
class CLI {
public:
    static int run(int argc, char** argv);

    static void printHelp();
    static void printVersion();
    static void printWebUsage();

    // The whole file as bytes. When it cannot be read (missing, a folder, unreadable) an
    // error line goes to standard error: readFile then returns an empty text, tryReadFile nothing.
    static std::string readFile(const std::string& path);
    static std::optional<std::string> tryReadFile(const std::string& path);

    // Reads, lexes and parses `path` with `engine`. On any error the diagnostics are printed
    // and the result is null; so it is when the file cannot be read (its message already written).
    static std::shared_ptr<Program> parseFile(const std::string& path, DiagnosticEngine& engine);
    // parseFile, then the type checker; null (diagnostics printed) on any error.
    static std::shared_ptr<Program> checkFile(const std::string& path, DiagnosticEngine& engine);

    static int checkCommand(const std::string& path);
    static int buildCommand(const std::string& path);
    static int runCommand(const std::string& path, const std::vector<std::string>& args);
    static int formatCommand(const std::string& path, bool write);
    static int testCommand(const std::string& path);
    static int lspCommand();
    static int dapCommand();
    // `arguments` follow the subcommand: the folder, and for dev and preview `--port N`.
    static int webCommand(const std::string& subcommand, const std::vector<std::string>& arguments);
    static int aiCommand(const std::vector<std::string>& args);
    static int updateCommand(const std::vector<std::string>& args);
    static int rollbackCommand(const std::vector<std::string>& args);

    // For commands whose subsystem is not part of this build yet.
    static int unavailable(const std::string& command);

    // Every diagnostic of the run not printed yet, all at once, to standard output.
    static void printDiagnostics(DiagnosticEngine& engine);
};

} // namespace vesk
