#pragma once

#include "frontend/Diagnostic.h"

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {

// Collects the user errors of one run. Stages record and carry on; the owner of the run
// decides when to stop and print. The engine only grows: nothing clears `hasErrors`.
class DiagnosticEngine {
public:
    // File path to the complete text, for the excerpt lines. A later text replaces an earlier one.
    std::unordered_map<std::string, std::string> sources;
    std::vector<Diagnostic> diagnostics;
    bool hasErrors = false;

    void error(const std::string& code, const std::string& message, const SourceLocation& location,
               const std::vector<DiagnosticNote>& notes = {});
    void report(const Diagnostic& diagnostic);

    // The printed form of one diagnostic; every line ends with "\n".
    std::string formatDiagnostic(const Diagnostic& diagnostic) const;

    // Every diagnostic in the order recorded, each followed by an empty line.
    void printAll(std::ostream& out) const;
};

} // namespace vesk
