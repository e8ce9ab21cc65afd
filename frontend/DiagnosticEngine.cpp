#include "frontend/DiagnosticEngine.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "frontend/Utf8.h"

namespace vesk {

namespace {

// Line `line` (from 1) of `text`, split at "\n" alone (a "\r" stays in the line);
// empty when the text has no such line.
std::string_view findLine(std::string_view text, uint64_t line) {
    if (line == 0)
        return {};
    size_t start = 0;
    for (uint64_t k = 1; k < line; ++k) {
        const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
        if (!feed)
            return {};
        start = static_cast<const char*>(feed) - text.data() + 1;
    }
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The start of every line of one text, so that printing many diagnostics of one file
// does not rescan the text from the top for each.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (const char* p = text.data(), *end = p + text.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
            starts_.push_back(p - text.data() + 1);
    }

    std::string_view line(uint64_t number) const {
        if (number == 0 || number > starts_.size())
            return {};
        size_t start = starts_[number - 1];
        size_t end = number < starts_.size() ? starts_[number] - 1 : text_.size();
        return text_.substr(start, end - start);
    }

private:
    std::string_view text_;
    std::vector<size_t> starts_;
};

void appendNumber(std::string& out, uint64_t n) { out += std::to_string(n); }

// `excerpt` is empty-and-absent when the file has no registered text.
std::string render(const Diagnostic& d, std::optional<std::string_view> excerpt) {
    std::string out;
    out += severityWord(d.severity);
    if (!d.code.empty()) {
        out += '[';
        out += d.code;
        out += "]: ";
    } else {
        out += ": ";
    }
    out += d.message;
    out += "\n  --> ";
    out += d.location.file.str();
    out += ':';
    appendNumber(out, d.location.line);
    out += ':';
    appendNumber(out, d.location.column);
    out += "\n   |\n";

    if (excerpt && d.location.line == 1 && excerpt->substr(0, UTF8_BOM.size()) == UTF8_BOM)
        excerpt->remove_prefix(UTF8_BOM.size()); // columns of the first line count from after it
    if (excerpt) {
        std::string number = std::to_string(d.location.line);
        if (number.size() < 2)
            out.append(2 - number.size(), ' ');
        out += number;
        out += " | ";
        out += *excerpt;
        out += "\n   | ";
        // Keep tabs so the caret lines up under the character however tabs are shown. Columns
        // count bytes; a terminal shows a UTF-8 character in one place, so its continuation
        // bytes take none, under the excerpt and in the caret alike.
        auto continues = [&](uint64_t i) { return (static_cast<unsigned char>((*excerpt)[i]) & 0xC0) == 0x80; };
        uint64_t indent = d.location.column > 1 ? d.location.column - 1 : 0;
        uint64_t underExcerpt = std::min<uint64_t>(indent, excerpt->size());
        for (uint64_t i = 0; i < underExcerpt; ++i)
            if (!continues(i))
                out += (*excerpt)[i] == '\t' ? '\t' : ' ';
        out.append(indent - underExcerpt, ' ');
        // The carets stop at the end of the excerpt: a location that runs over several lines
        // (an unterminated string) is marked on its first line only. A place past the end (the
        // end of the line, the end of the text) gets one caret.
        uint64_t length = d.location.length == 0 ? 1 : d.location.length;
        uint64_t caretEnd = std::min<uint64_t>(indent + length, excerpt->size());
        uint64_t carets = 0;
        for (uint64_t i = underExcerpt; i < caretEnd; ++i)
            carets += continues(i) ? 0 : 1;
        out.append(std::max<uint64_t>(carets, 1), '^');
        out += '\n';
    }

    for (const DiagnosticNote& note : d.notes) {
        if (note.label == "help") {
            out += "   |\n   = help: ";
        } else if (note.label.empty()) {
            out += "   = note: ";
        } else {
            out += "   = ";
            out += note.label;
            out += ": ";
        }
        out += note.message;
        out += '\n';
    }
    return out;
}

} // namespace

void DiagnosticEngine::error(const std::string& code, const std::string& message, const SourceLocation& location,
                             const std::vector<DiagnosticNote>& notes) {
    report(Diagnostic{Severity::Error, code, message, location, notes});
}

const SourceLocation* DiagnosticEngine::lastBangCommentBetween(const std::string& file, uint64_t from,
                                                              uint64_t to) const {
    auto found = bangComments.find(file);
    if (found == bangComments.end()) return nullptr;
    const SourceLocation* last = nullptr;
    for (const SourceLocation& comment : found->second)
        if (comment.offset >= from && comment.offset <= to) last = &comment;
    return last;
}

namespace {

bool hasHelp(const Diagnostic& diagnostic, std::string_view help) {
    for (const DiagnosticNote& note : diagnostic.notes)
        if (note.label == "help" && note.message == help) return true;
    return false;
}

} // namespace

void DiagnosticEngine::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity != Severity::Error) {
        diagnostics.push_back(diagnostic);
        return;
    }
    if (!bangComments.empty() && !hasHelp(diagnostic, BANG_COMMENT_HELP)) {
        auto found = bangComments.find(diagnostic.location.file.str());
        if (found != bangComments.end()) {
            for (const SourceLocation& comment : found->second) {
                if (comment.line != diagnostic.location.line) continue;
                Diagnostic helped = diagnostic;
                helped.notes.push_back({"help", BANG_COMMENT_HELP});
                report(helped);
                return;
            }
        }
        auto continued = bangContinuations.find(diagnostic.location.file.str());
        if (continued != bangContinuations.end()) {
            for (uint64_t line : continued->second) {
                if (line != diagnostic.location.line) continue;
                Diagnostic helped = diagnostic;
                helped.notes.push_back({"help", BANG_COMMENT_HELP});
                report(helped);
                return;
            }
        }
    }
    hasErrors = true;
    ++errorCount_;
    FileErrors& file = perFile_[diagnostic.location.file.str()];
    if (file.shown < MAX_ERRORS_PER_FILE) {
        ++file.shown;
        diagnostics.push_back(diagnostic);
        return;
    }
    // Past the limit only the closing line of the file is kept up to date; it stands where
    // the first hidden error was found.
    ++file.hidden;
    std::string message = std::to_string(file.hidden) + (file.hidden == 1 ? " more error" : " more errors") +
                          " in this file not shown (only the first " + std::to_string(MAX_ERRORS_PER_FILE) +
                          " are reported)";
    if (file.hidden == 1) {
        file.summary = diagnostics.size();
        diagnostics.push_back(Diagnostic{Severity::Error, "", std::move(message), diagnostic.location, {}});
    } else {
        diagnostics[file.summary].message = std::move(message);
    }
}

std::string DiagnosticEngine::formatDiagnostic(const Diagnostic& diagnostic) const {
    auto text = sources.find(diagnostic.location.file.str());
    if (text == sources.end())
        return render(diagnostic, std::nullopt);
    return render(diagnostic, findLine(text->second, diagnostic.location.line));
}

void DiagnosticEngine::printAll(std::ostream& out) const { printRange(out, 0); }

void DiagnosticEngine::printNew(std::ostream& out) {
    printRange(out, printed_);
    printed_ = diagnostics.size();
    errorsShown_ = errorCount_;
}

void DiagnosticEngine::printRange(std::ostream& out, size_t first) const {
    std::unordered_map<const std::string*, LineIndex> indexes;
    for (size_t i = first; i < diagnostics.size(); ++i) {
        const Diagnostic& diagnostic = diagnostics[i];
        std::optional<std::string_view> excerpt;
        auto text = sources.find(diagnostic.location.file.str());
        if (text != sources.end()) {
            auto index = indexes.try_emplace(&text->second, text->second).first;
            excerpt = index->second.line(diagnostic.location.line);
        }
        out << render(diagnostic, excerpt) << '\n';
    }
}

} // namespace vesk
