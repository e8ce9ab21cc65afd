#pragma once

#include "web/WebCompilationResult.h"

#include <string>

namespace vesk {

class DiagnosticEngine;

// The `vesk web` project commands. Each returns the process exit status: 0 success, 1 failure.
// Success lines go to standard output, refusals and file-system failures to standard error,
// compile failures as diagnostics to standard output.
class WebProject {
public:
    // Gathers the project's sources, parses them in web mode as one program and compiles it.
    // Prints nothing; failures are diagnostics in `engine` or the result's errorMessage.
    static WebCompilationResult compileProject(const std::string& folder, DiagnosticEngine& engine);

    static int build(const std::string& folder);
    static int check(const std::string& folder);
    static int clean(const std::string& folder);
    static int create(const std::string& name);

    static int dev(const std::string& folder, int port);
    static int preview(const std::string& folder, int port);
    // Serves `folder` on 127.0.0.1 at the first free port of port..port+19 until the
    // listening socket closes.
    static int serveStatic(const std::string& folder, int port);
};

} // namespace vesk
