#pragma once

#include "vsm/model/Manifest.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vsm {

// Hands a project to the vesk program as a child process and reads back only
// its exit status.
class ProjectBuilder {
public:
    explicit ProjectBuilder(std::filesystem::path projectDir) : projectDir(std::move(projectDir)) {}

    bool loadManifest(std::string* error);
    // Beside the running vsm, then in its parent folder, else the bare name for a PATH search.
    static std::string findVeskExecutable();
    // The child's exit status; 128 + signal when a signal ended it, 126 when it
    // cannot be executed, 127 when it is not found, -1 when no child could start.
    static int executeCompiler(const std::string& command, const std::string& file,
                               const std::vector<std::string>& args);

    bool build(bool workspace, std::string* error);
    bool run(const std::vector<std::string>& args, std::string* error);
    bool check(std::string* error);
    bool test(const std::vector<std::string>& args, std::string* error);
    bool clean(std::string* error);

    std::filesystem::path projectDir;
    std::optional<Manifest> manifest;

private:
    bool entryFile(std::filesystem::path& entry, std::string* error);
    bool buildWorkspace(std::set<std::string>& building, std::string* error);
    bool buildProject(bool workspace, std::set<std::string>& building, std::string* error);
};

}  // namespace vsm
