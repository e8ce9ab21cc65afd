#pragma once

#include "web/ProjectSources.h"

#include <memory>
#include <vector>

namespace vesk {

class DiagnosticEngine;
class Program;

// Parses a project's sources in web mode as one program. Each file is lexed on its own, so
// every diagnostic names its own file and line. A string literal that runs past the end of
// its line into a failed parse is most likely missing its closing quote: that is reported at
// the line where the literal opens, and the rest of the report comes from a parse that
// assumes the quote, so it points at real faults instead of the cascade.
class ProjectParser {
public:
    // The program, or nothing when `engine` received errors.
    static std::shared_ptr<Program> parse(const std::vector<ProjectSource>& sources, DiagnosticEngine& engine);
};

} // namespace vesk
