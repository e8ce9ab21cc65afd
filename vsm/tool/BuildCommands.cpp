// vsm build, run, check, test and clean: thin handlers over the project builder.
#include "vsm/model/VsmException.h"
#include "vsm/tool/CommandDispatcher.h"
#include "vsm/tool/Logger.h"
#include "vsm/tool/ProjectBuilder.h"

#include <filesystem>
#include <iostream>

namespace vsm {

namespace {

// Fits a builder's result to what runHandler expects: success becomes status 0, and failure is
// thrown, so that the message is printed and the exit code chosen in one place.
int finish(bool ok, const std::string& error) {
    if (!ok) throw VsmException(ErrorCode::BuildFailed, error, "", ExitCode::GeneralFailure);
    return 0;
}

}  // namespace

// `error` reaches finish by reference, so the text the builder stores is seen there whichever
// argument is evaluated first. The other handlers rely on this too.
int CommandDispatcher::cmdBuild(const Args& args) {
    std::string error;
    ProjectBuilder builder(std::filesystem::current_path());
    return finish(builder.build(args.hasFlag("workspace"), &error), error);
}

// Only the words after "--" go on to the builder; plain words after "run" are not forwarded.
int CommandDispatcher::cmdRun(const Args& args) {
    std::string error;
    ProjectBuilder builder(std::filesystem::current_path());
    return finish(builder.run(args.passthrough, &error), error);
}

int CommandDispatcher::cmdCheck(const Args&) {
    std::string error;
    ProjectBuilder builder(std::filesystem::current_path());
    return finish(builder.check(&error), error);
}

int CommandDispatcher::cmdTest(const Args& args) {
    std::string error;
    ProjectBuilder builder(std::filesystem::current_path());
    return finish(builder.test(args.passthrough, &error), error);
}

// A removal that failed is no success: its paths are reported and the status is 1.
int CommandDispatcher::cmdClean(const Args& args) {
    // The link itself is examined, not its target, so a dangling packages link is still reported
    // as present.
    if (args.hasFlag("dry-run")) {
        std::error_code ec;
        bool present = std::filesystem::exists(std::filesystem::symlink_status("packages", ec));
        Logger::instance().info("Dry-run", present ? "Would remove the folder packages/ with everything in it."
                                                   : "Nothing to remove: there is no packages/ folder.");
        return 0;
    }
    std::string error;
    if (ProjectBuilder(std::filesystem::current_path()).clean(&error)) return 0;
    // Pushes out buffered standard output first, so that earlier messages do not appear after the
    // error.
    std::cout.flush();
    Logger::instance().error(error);
    return 1;
}

}  // namespace vsm
