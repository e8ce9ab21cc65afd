#include "web/ProjectParser.h"

#include "frontend/DiagnosticEngine.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "frontend/ast/AST.h"

#include <optional>

namespace vesk {

namespace {

// Guessed quotes tried before the report is given as it stands.
constexpr size_t MAX_QUOTE_REPAIRS = 16;

// The tokens of every file in order, ending in one EndOfFile.
std::vector<Token> lexAll(const std::vector<ProjectSource>& sources, DiagnosticEngine& engine) {
    std::vector<Token> tokens;
    for (const ProjectSource& source : sources) {
        std::vector<Token> fileTokens = Lexer(source.text, FilePath(source.path), engine).tokenize();
        if (!tokens.empty()) tokens.pop_back(); // the previous file's EndOfFile
        if (tokens.empty()) tokens = std::move(fileTokens);
        else tokens.insert(tokens.end(), std::make_move_iterator(fileTokens.begin()),
                           std::make_move_iterator(fileTokens.end()));
    }
    return tokens;
}

std::shared_ptr<Program> parseTokens(std::vector<Token> tokens, DiagnosticEngine& engine) {
    Parser parser(std::move(tokens), engine);
    parser.webMode = true;
    return parser.parseProgram();
}

// Lexes and parses into `engine`; nothing when lexing or parsing recorded an error.
std::shared_ptr<Program> lexAndParse(const std::vector<ProjectSource>& sources, DiagnosticEngine& engine) {
    const uint64_t before = engine.errorCount();
    std::vector<Token> tokens = lexAll(sources, engine);
    if (engine.errorCount() != before) return nullptr;
    std::shared_ptr<Program> program = parseTokens(std::move(tokens), engine);
    return engine.errorCount() != before ? nullptr : program;
}

// The error that stands first in the sources (the order of recording can differ).
SourceLocation earliestError(const DiagnosticEngine& engine, const std::vector<ProjectSource>& sources) {
    auto fileIndex = [&](const SourceLocation& at) {
        for (size_t i = 0; i < sources.size(); ++i)
            if (at.file.str() == sources[i].path) return i;
        return sources.size();
    };
    SourceLocation earliest = engine.diagnostics.front().location;
    for (const Diagnostic& diagnostic : engine.diagnostics) {
        const SourceLocation& at = diagnostic.location;
        size_t file = fileIndex(at), earliestFile = fileIndex(earliest);
        if (file < earliestFile || (file == earliestFile && at.offset < earliest.offset)) earliest = at;
    }
    return earliest;
}

struct OpenQuote {
    size_t file = 0;
    SourceLocation location; // the opening quote, up to the end of its line
    size_t lineEnd = 0;      // where the closing quote is assumed
};

// The first string literal, before the first error, whose text holds a line break.
std::optional<OpenQuote> findOpenQuote(const std::vector<ProjectSource>& sources, const SourceLocation& firstError) {
    DiagnosticEngine scratch;
    std::vector<Token> tokens = lexAll(sources, scratch);
    for (const Token& token : tokens) {
        const SourceLocation& at = token.location;
        if (at.file == firstError.file && at.offset >= firstError.offset) break;
        if (!token.is(TokenType::StringLiteral)) continue;
        for (size_t i = 0; i < sources.size(); ++i) {
            if (at.file.str() != sources[i].path) continue;
            const std::string& text = sources[i].text;
            size_t end = std::min<size_t>(at.offset + at.length, text.size());
            size_t lineBreak = text.find('\n', at.offset);
            if (lineBreak == std::string::npos || lineBreak >= end) break;
            size_t lineEnd = lineBreak > at.offset && text[lineBreak - 1] == '\r' ? lineBreak - 1 : lineBreak;
            SourceLocation location = at;
            location.length = lineEnd - at.offset;
            return OpenQuote{i, location, lineEnd};
        }
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<Program> ProjectParser::parse(const std::vector<ProjectSource>& sources, DiagnosticEngine& engine) {
    DiagnosticEngine first;
    std::vector<Token> tokens = lexAll(sources, first);
    std::shared_ptr<Program> program;
    if (!first.hasErrors) program = parseTokens(std::move(tokens), first);
    if (!first.hasErrors) {
        for (auto& [path, text] : first.sources) engine.sources[path] = std::move(text);
        return program;
    }

    // Failed: look for missing closing quotes, each accepted only when assuming it leaves
    // fewer errors than before.
    std::vector<ProjectSource> repaired = sources;
    std::vector<OpenQuote> quotes;
    uint64_t errors = first.errorCount();
    SourceLocation firstError = earliestError(first, sources);
    while (quotes.size() < MAX_QUOTE_REPAIRS) {
        std::optional<OpenQuote> quote = findOpenQuote(repaired, firstError);
        if (!quote) break;
        std::vector<ProjectSource> attempt = repaired;
        attempt[quote->file].text.insert(quote->lineEnd, 1, '"');
        DiagnosticEngine trial;
        lexAndParse(attempt, trial);
        if (trial.errorCount() >= errors) break;
        quotes.push_back(*quote);
        repaired = std::move(attempt);
        errors = trial.errorCount();
        if (!trial.hasErrors) break;
        firstError = earliestError(trial, repaired);
    }

    for (const OpenQuote& quote : quotes)
        engine.error("E0003", "unterminated string literal", quote.location,
                     {{"help", "the closing quote is missing at the end of this line"}});
    program = lexAndParse(repaired, engine);
    // Excerpts show the files as they are, not as the guessed quotes left them.
    for (const ProjectSource& source : sources) engine.sources[source.path] = source.text;
    return engine.hasErrors ? nullptr : program;
}

} // namespace vesk
