#pragma once

#include "frontend/SourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Only Error is ever recorded; the other kinds exist for the printed format.
enum class Severity : int32_t {
    Error = 0,
    Warning = 1,
    Note = 2,
    Help = 3,
};

// "error", "warning", "note" or "help"; an out-of-range value reads as an error.
inline std::string_view severityWord(Severity severity) {
    switch (severity) {
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    case Severity::Help: return "help";
    default: return "error";
    }
}

// A line under a diagnostic: label "help", "expected", "found", or empty for a plain note.
struct DiagnosticNote {
    std::string label;
    std::string message;
};

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;     // "E" and four digits; may be empty
    std::string message;  // one line, no trailing newline
    SourceLocation location;
    std::vector<DiagnosticNote> notes;
};

} // namespace vesk
