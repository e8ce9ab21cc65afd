#pragma once

#include "frontend/Diagnostic.h"

#include <cstddef>
#include <cstdint>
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
    // Per file, where a "!" that reads like a negation ("!done") began a comment instead.
    // The lexer fills it; an error reported on such a line gets BANG_COMMENT_HELP.
    std::unordered_map<std::string, std::vector<SourceLocation>> bangComments;
    // Per file, lines whose code the parser took for an operand that a "!" comment swallowed
    // ("let ok: bool = !done" takes the next line as its value). Such code may well be valid,
    // so nothing is refused for it; an error that does arise on such a line gets the help too.
    std::unordered_map<std::string, std::vector<uint64_t>> bangContinuations;
    static constexpr const char* BANG_COMMENT_HELP =
        "'!' starts a comment that runs to the end of the line; negation is written 'not' (as in 'not done')";
    // The last "!" comment of `file` that starts at an offset in [from, to], or null.
    const SourceLocation* lastBangCommentBetween(const std::string& file, uint64_t from, uint64_t to) const;

    // Errors recorded per file before the rest are only counted: one bad line can otherwise
    // yield thousands of errors, each reprinting that line. The last diagnostic of such a
    // file says how many more were found; every consumer sees the same capped list.
    static constexpr size_t MAX_ERRORS_PER_FILE = 100;

    void error(const std::string& code, const std::string& message, const SourceLocation& location,
               const std::vector<DiagnosticNote>& notes = {});
    void report(const Diagnostic& diagnostic);

    // The printed form of one diagnostic; every line ends with "\n".
    std::string formatDiagnostic(const Diagnostic& diagnostic) const;

    // Every diagnostic in the order recorded, each followed by an empty line.
    void printAll(std::ostream& out) const;
    // Like printAll, for the diagnostics no printNew has printed yet; a long-running program
    // (a server) shows its errors as they happen and still ends with the rest.
    void printNew(std::ostream& out);
    // Errors recorded since the last printNew.
    bool hasUnshownErrors() const { return errorCount_ > errorsShown_; }

    // Every error reported, shown or not (the test runner judges a test by this count).
    uint64_t errorCount() const { return errorCount_; }

private:
    void printRange(std::ostream& out, size_t first) const;

    struct FileErrors {
        size_t shown = 0;
        uint64_t hidden = 0;
        size_t summary = 0; // index of the diagnostic that counts the hidden ones
    };
    std::unordered_map<std::string, FileErrors> perFile_;
    uint64_t errorCount_ = 0;
    size_t printed_ = 0;
    uint64_t errorsShown_ = 0;
};

} // namespace vesk
