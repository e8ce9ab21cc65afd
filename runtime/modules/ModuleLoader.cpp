// `use` of module files and packages, and running script files on request.
#include "frontend/ParseSource.h"
#include "frontend/SourceFile.h"
#include "runtime/interpreter/InterpreterInline.h"
#include "frontend/modules/BuiltinModules.h"
#include "frontend/modules/FolderSwitch.h"
#include "frontend/modules/ModuleResolver.h"
#include "runtime/interpreter/ScopeResolver.h"
#include "runtime/interpreter/ThrowSites.h"
#include "runtime/interpreter/VeskException.h"

#include <cstdio>
#include <filesystem>

namespace vesk {

namespace {

// A bare file name such as "a.vesk" has no parent folder and gives an empty string, the same
// result as a path whose conversion throws.
std::string parentOf(const std::string& path) {
    try {
        return std::filesystem::path(path).parent_path().string();
    } catch (...) {
        return std::string();
    }
}

// The error_code overload reports a path that cannot be examined as absent instead of throwing, so
// a lookup moves on to its next candidate.
bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

void Interpreter::visit(UseStmt& node) {
    for (const std::string& module : node.modules) loadModule(module, node.location);
}

void Interpreter::runLoadedProgram(const std::shared_ptr<Program>& program) {
    // Shared ownership here keeps the tree alive after the caller's own pointer is gone.
    modulePrograms.push_back(program);
    ScopeResolver::resolveProgram(*program);
    if (fastPathsEnabled()) markThrowSites(*program);
    for (const auto& statement : program->statements) {
        if (controlSignal != ControlSignal::None) break;
        if (!statement) continue;
        // This extra reference keeps the statement alive until accept returns, whatever its own
        // execution lets go of.
        std::shared_ptr<Statement> hold = statement;
        hold->accept(*this);
    }
    raisePendingThrow(); // `use` and script runs pass exceptions on in the native form
}

void Interpreter::loadModule(const std::string& name, const SourceLocation& location) {
    // A built-in with a builder wins over a file of the same name and is built again at each
    // `use`, since loadedModules is not consulted. An entry without a builder falls through to the
    // file lookup.
    if (const BuiltinModule* module = findBuiltinModule(name); module && module->build) {
        module->build(*this);
        return;
    }
    std::string path = ModuleResolver::resolveModulePath(name, currentDirectory);
    if (path.empty()) {
        runtimeError("E0051", "module '" + name + "' does not exist", location);
        return;
    }
    // Entered before reading, so a module that uses itself is not entered twice.
    if (!loadedModules.insert(path).second) return;
    std::string text, error;
    if (!readSourceFile(path, text, error)) {
        runtimeError("E0051", "could not read module file '" + path + "'", location);
        return;
    }
    // Must be in place before the program runs: a nested `use` resolves against currentDirectory,
    // so "/lib/a.vesk" finds its neighbours in "/lib".
    FolderSwitch directory(currentDirectory, parentOf(path));
    std::shared_ptr<Program> program = parseSource(std::move(text), FilePath(path), diagnostics);
    if (program) runLoadedProgram(program);
}

// Unlike loadModule, this records no path, so the same script runs anew on each request.
void Interpreter::executeScriptFile(const std::string& path) {
    SourceLocation location;
    location.line = 1;
    location.column = 1;
    // A script run nests like a call, so a script that runs itself ends with the stack-overflow
    // error of any runaway recursion.
    if (!enterCall(nativeSite ? *nativeSite : location)) return;
    std::filesystem::path given(path);
    std::string resolved;
    std::filesystem::path withExtension(path + ".vesk");
    // An exact name is tried in both places before the extension is added. With currentDirectory
    // "/app", "tools/run" is tried as "/app/tools/run", "tools/run", "/app/tools/run.vesk", then
    // "tools/run.vesk". A rooted path skips the two joined forms.
    if (!given.has_root_directory() && !currentDirectory.empty() && pathExists(std::filesystem::path(currentDirectory) / given))
        resolved = (std::filesystem::path(currentDirectory) / given).string();
    else if (pathExists(given))
        resolved = path;
    else if (!withExtension.has_root_directory() && !currentDirectory.empty() &&
             pathExists(std::filesystem::path(currentDirectory) / withExtension))
        resolved = (std::filesystem::path(currentDirectory) / withExtension).string();
    else if (pathExists(withExtension))
        resolved = withExtension.string();
    if (resolved.empty()) {
        runtimeError("E0051", "script file '" + path + "' not found", location);
        return;
    }
    std::string text, error;
    if (!readSourceFile(resolved, text, error)) {
        runtimeError("E0051", "could not read script file '" + resolved + "'", location);
        return;
    }
    FolderSwitch directory(currentDirectory, parentOf(resolved));
    std::shared_ptr<Program> program = parseSource(std::move(text), FilePath(resolved), diagnostics);
    if (!program) return;
    try {
        runLoadedProgram(program);
        // Looked up only after the top-level statements have run, since they are what defines it;
        // a script without a `main` object goes straight to the event loop.
        Value main = globalEnv->get(Name("main"));
        if (main.isObject() && controlSignal != ControlSignal::Halt) {
            // Roots the result while the event loop runs other tasks, because `future` is a bare
            // pointer into it.
            TempRoots roots(*this);
            Value result = roots.push(callFunction(main, nullptr, 0, location));
            if (FutureObject* future = futureOf(result)) {
                eventLoop.runUntil([future] { return future->state != FutureState::Pending; });
                // Rethrowing a rejected `main` sends it to the same handler as a direct throw,
                // with its original trace, and skips runAll.
                if (future->state == FutureState::Rejected) throw VeskException(hold(future->error), future->errorTrace);
            }
        }
        // Finishes tasks still queued once `main` has settled, or those started by top-level code
        // alone.
        eventLoop.runAll();
    } catch (const VeskException& exception) {
        reportUncaught(exception);
    }
}

} // namespace vesk
