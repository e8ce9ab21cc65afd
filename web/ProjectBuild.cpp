/*
 * Gathers a project's sources, compiles them, and writes the result to dist, or only reports on
 * it, or removes dist. build and check share compileProject, which stops at the first stage that
 * fails, so later stages see only a program that passed the earlier ones. The DiagnosticEngine
 * belongs to the caller and collects messages across the stages; build and check then print them
 * through reportFailure. The command methods return 0 on success and 1 on failure, for use as an
 * exit status.
 */
#include "web/WebProject.h"

#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"
#include "web/ReservedNames.h"
#include "web/ProjectFiles.h"
#include "web/ProjectParser.h"
#include "web/ProjectSources.h"
#include "web/WebCompiler.h"

#include <filesystem>
#include <iostream>

namespace vesk {

namespace fs = std::filesystem;

namespace {

WebCompilationResult failure(std::string message) {
    WebCompilationResult result;
    result.errorMessage = std::move(message);
    return result;
}

// Diagnostics go to standard output; a failure that left none (a file that could not be read)
// is reported on standard error.
int reportFailure(const DiagnosticEngine& engine, const WebCompilationResult& result) {
    if (!engine.diagnostics.empty()) engine.printAll(std::cout);
    else std::cerr << "Error: " << result.errorMessage << std::endl;
    std::cout.flush();
    return 1;
}

// Both are needed: an error may have been recorded in the engine even though the compiler returned
// a result marked as successful.
bool compiled(const DiagnosticEngine& engine, const WebCompilationResult& result) {
    return result.success && !engine.hasErrors;
}

} // namespace

WebCompilationResult WebProject::compileProject(const std::string& folder, DiagnosticEngine& engine) {
    const fs::path root(folder);
    std::error_code ec;
    fs::path entry = root / "src" / "App.vesk";
    // App.vesk in src wins over one in the project root.
    if (!fs::exists(entry, ec)) entry = root / "App.vesk";

    ProjectSources sources;
    if (!sources.addFolder(root / "src" / "styles") || !sources.addFolder(root / "src" / "components"))
        return failure(sources.error);
    // The whole src tree is added only when there is no entry file. With one, sources come from
    // the styles and components folders and the entry itself.
    if (fs::exists(entry, ec)) {
        if (!sources.add(entry)) return failure(sources.error);
    } else if (fs::exists(root / "src", ec)) {
        if (!sources.addTree(root / "src")) return failure(sources.error);
    }
    if (!sources.gathered) {
        std::string message = "No Vesk source files found in " + folder;
        // Recorded in the engine as well as returned, so it is printed like other diagnostics. No
        // file exists to point at, hence the empty location.
        engine.error("VW0001", message, SourceLocation());
        return failure(message);
    }

    std::shared_ptr<Program> program = ProjectParser::parse(sources.files, engine);
    // Checked before the program is dereferenced, as it may be null.
    if (engine.hasErrors || !program) return failure("Parsing errors occurred.");
    // Runs before the compiler, which writes component names bare into the script.
    ReservedNames::check(*program, engine);
    if (engine.hasErrors) return failure("Reserved names refused.");

    WebCompiler compiler(engine);
    return compiler.compile(*program, "App");
}

int WebProject::build(const std::string& folder) {
    DiagnosticEngine engine;
    WebCompilationResult result = compileProject(folder, engine);
    // Nothing has been written yet, so a failed compilation leaves an existing dist as it was.
    if (!compiled(engine, result)) return reportFailure(engine, result);

    const fs::path root(folder);
    const fs::path dist = root / "dist";
    std::error_code ec;
    fs::create_directories(dist, ec);
    if (ec || !fs::is_directory(dist, ec)) {
        std::cerr << "Error: could not create '" << dist.string() << "': "
                  << (ec ? ec.message() : std::string("not a directory")) << std::endl;
        return 1;
    }

    // A failed copy or write does not stop the others: each problem is reported in one run and the
    // status is 1 at the end. Files already written by then stay in dist.
    bool ok = true;
    const fs::path publicFolder = root / "public";
    if (fs::exists(publicFolder, ec)) {
        fs::directory_iterator it(publicFolder, ec);
        // increment reports errors through ec instead of throwing. The loop ends both on an error
        // and at the end of the folder, so ec is looked at again afterwards to tell them apart.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            // Kept apart from ec, so that trouble with one entry does not end the listing.
            std::error_code entryError;
            if (fs::is_directory(it->path(), entryError)) continue; // folders are not copied
            std::string reason;
            if (!copyFileReplacing(it->path(), dist / it->path().filename(), reason)) {
                std::cerr << "Error: could not copy '" << it->path().string() << "': " << reason << std::endl;
                ok = false;
            }
        }
        if (ec) {
            std::cerr << "Error: could not list '" << publicFolder.string() << "': " << ec.message() << std::endl;
            ok = false;
        }
    }

    // Written after the public files, so a public/index.html gives way to the generated page. The
    // pointers refer to strings inside result, which must outlive this array.
    const std::pair<fs::path, const std::string*> outputs[] = {
        {dist / "index.html", &result.html}, {dist / "style.css", &result.css}, {dist / "app.js", &result.js}};
    for (const auto& [path, text] : outputs) {
        std::string reason;
        if (!writeTextFile(path, *text, reason)) {
            std::cerr << "Error: could not write '" << path.string() << "': " << reason << std::endl;
            ok = false;
        }
    }
    if (!ok) return 1;

    std::cout << "✓ Vesk Web compiled to pure HTML, CSS & Vanilla JS successfully!\n";
    for (const auto& output : outputs) std::cout << "  " << output.first.string() << "\n";
    std::cout << "Zero external npm dependencies required. Deployable to any static host." << std::endl;
    return 0;
}

// Runs the same compilation as build but writes no files.
int WebProject::check(const std::string& folder) {
    DiagnosticEngine engine;
    WebCompilationResult result = compileProject(folder, engine);
    if (!compiled(engine, result)) return reportFailure(engine, result);
    std::cout << "✓ Static check passed: 0 errors in Vesk Web project '" << folder << "'" << std::endl;
    return 0;
}

int WebProject::clean(const std::string& folder) {
    const fs::path dist = fs::path(folder) / "dist";
    std::error_code ec;
    // symlink_status: a link named dist is removed itself, never followed.
    if (!fs::exists(fs::symlink_status(dist, ec))) {
        // A missing dist is not a failure; other errors, such as a refused permission, are.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            std::cerr << "Error cleaning dist: " << ec.message() << std::endl;
            return 1;
        }
        std::cout << "Directory dist does not exist. Nothing to clean." << std::endl;
        return 0;
    }
    fs::remove_all(dist, ec);
    if (ec) {
        std::cerr << "Error cleaning dist: " << ec.message() << std::endl;
        return 1;
    }
    std::cout << "✓ Cleaned dist directory for '" << folder << "'" << std::endl;
    return 0;
}

} // namespace vesk
