/*
 * Turns a document's text into the diagnostics message for the editor, and converts between file
 * URIs and paths. The text is lexed and parsed, then type-checked if no error was recorded, with
 * one engine collecting the diagnostics of every stage. Those in the document itself are placed
 * directly; those in other files are walked back along the recorded use sites to a line of the
 * document. The engine and the checker must stay alive until the list is built, because the
 * placing step holds references into both.
 */
#include "editor/lsp/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "checker/TypeChecker.h"
#include "editor/lsp/DocumentLimits.h"
#include "editor/lsp/PositionConverter.h"
#include "editor/lsp/Ranges.h"
#include "editor/protocol/JsonFields.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"

namespace vesk::lsp {

using editor::makeNumber;
using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

namespace {

// The value of one hexadecimal digit in either case, so 'B' gives 11; -1 marks any other
// character, which callers must test before combining digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Numbers of the protocol, where 1 is an error and 3 is information. Any severity not named here
// is reported as an error.
int severityNumber(Severity severity) {
    switch (severity) {
    case Severity::Warning: return 2;
    case Severity::Note: return 3;
    default: return 1;
    }
}

// The range of a location on its one line, its characters counted in the converter's text.
JsonValue locationRange(const SourceLocation& location, PositionConverter& positions) {
    int64_t line = toZeroBased(location.line);
    int64_t character = toZeroBased(location.column);
    // An empty location is widened to one character so that there is something to underline:
    // character 4 with length 0 ends at 5.
    uint64_t length = location.length == 0 ? 1 : location.length;
    // The length is capped before it becomes signed, so the sum cannot overflow 64 bits, and the
    // sum is capped again to stay within 32 bits.
    int64_t end = std::min<int64_t>(character + int64_t(std::min<uint64_t>(length, uint64_t(INT32_MAX))), INT32_MAX);
    return makeRange(line, positions.toClient(line, character), line, positions.toClient(line, end));
}

// The message is passed separately because a module's diagnostic is shown with its file, line and
// column in front.
JsonValue diagnosticObject(const Diagnostic& diagnostic, JsonValue range, std::string message) {
    return makeObject({{"range", std::move(range)},
                       {"severity", makeNumber(severityNumber(diagnostic.severity))},
                       {"code", makeStringVal(diagnostic.code)},
                       {"source", makeStringVal("vesk")},
                       {"message", makeStringVal(std::move(message))}});
}

// Diagnostics located in the modules that a document uses, placed at the document's use.
class ModuleDiagnostics {
public:
    // Keeps references to the file name, the use sites and the engine, so all three must outlive
    // this object.
    ModuleDiagnostics(const std::string& documentFile, const std::unordered_map<std::string, SourceLocation>& useSites,
                      const DiagnosticEngine& engine, PositionEncoding encoding)
        : documentFile(documentFile), useSites(useSites), engine(engine), encoding(encoding) {}

    // The diagnostic object at the use in the document, or null when no chain of uses leads
    // from the document to the diagnostic's file.
    JsonValue place(const Diagnostic& diagnostic, PositionConverter& documentPositions) {
        // Follows use sites towards the document. If the document uses b and b uses c, a
        // diagnostic in c moves to the `use` in b, then to the `use` in the document, where the
        // loop ends.
        const SourceLocation* use = &diagnostic.location;
        // Each step goes one module nearer the document; no chain is longer than the modules.
        for (size_t steps = 0; use->file.str() != documentFile; ++steps) {
            auto found = useSites.find(use->file.str());
            // The step limit ends a cycle: two modules that use each other, with no use site in
            // the document, would otherwise be followed forever.
            if (found == useSites.end() || steps > useSites.size())
                return JsonValue();
            use = &found->second;
        }
        const SourceLocation& at = diagnostic.location;
        const std::string& file = at.file.str();
        std::string message = file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                              diagnostic.message;
        JsonValue object = diagnosticObject(diagnostic, locationRange(*use, documentPositions), std::move(message));
        // A module of a document without a folder of its own (an unsaved one) is found from
        // the server's working folder; the URI needs the absolute path.
        std::error_code failed;
        // The overload with an error code does not throw on a file system error; on failure the
        // path goes into the URI as it stands.
        std::string absolute = std::filesystem::absolute(file, failed).string();
        // This range lies in the module, so its characters are converted against the module's
        // text, not the document's.
        JsonValue related = makeObject({{"location", makeObject({{"uri", makeStringVal(fileUri(failed ? file : absolute))},
                                                                 {"range", locationRange(at, modulePositions(file))}})},
                                        {"message", makeStringVal(diagnostic.message)}});
        object.objectValue.emplace_back("relatedInformation", JsonValue::makeArray({std::move(related)}));
        return object;
    }

private:
    // Builds one converter per module at its first diagnostic and reuses it afterwards. A file
    // without a recorded source gets an empty text. The returned reference stays valid as
    // converters are added, since an unordered_map does not move its elements.
    PositionConverter& modulePositions(const std::string& file) {
        auto found = converters.find(file);
        if (found == converters.end()) {
            auto text = engine.sources.find(file);
            std::string_view moduleText = text == engine.sources.end() ? std::string_view() : text->second;
            found = converters.emplace(file, PositionConverter(moduleText, encoding)).first;
        }
        return found->second;
    }

    const std::string& documentFile;
    const std::unordered_map<std::string, SourceLocation>& useSites;
    const DiagnosticEngine& engine;
    PositionEncoding encoding;
    std::unordered_map<std::string, PositionConverter> converters;
};

} // namespace

std::string documentPath(const std::string& uri) {
    std::string_view rest = uri;
    if (rest.size() > 6 && rest.substr(0, 7) == "file://")
        rest.remove_prefix(7);
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie within the text, so a trailing "%4" is copied unchanged. "%20"
        // gives 2 * 16 + 0 = 32, a blank; the skip of two plus the loop's own step passes the
        // whole escape. Bytes are decoded singly, so a multi-byte UTF-8 character comes back
        // together by itself.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            int high = hexDigit(rest[i + 1]);
            int low = hexDigit(rest[i + 2]);
            if (high >= 0 && low >= 0) {
                path.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        path.push_back(rest[i]);
    }
    return path;
}

std::string fileUri(const std::string& path) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri.push_back(c);
        } else {
            // Made unsigned first, as a negative char would shift to a negative index. Byte 0xC3
            // gives indexes 12 and 3, hence "%C3".
            unsigned char byte = static_cast<unsigned char>(c);
            uri.push_back('%');
            uri.push_back(HEX[byte >> 4]);
            uri.push_back(HEX[byte & 15]);
        }
    }
    return uri;
}

JsonValue diagnosticsParams(const std::string& uri, const std::string& text, PositionEncoding encoding) {
    // Tested before any lexing, so an oversized text costs no syntax tree. A text of exactly the
    // limit is still checked.
    if (!isCheckable(text)) {
        std::string message = "this document is not checked: it holds " + std::to_string(text.size()) +
                              " bytes, more than the " + std::to_string(MAX_CHECKED_DOCUMENT_BYTES) +
                              " that the language server checks";
        JsonValue notice = makeObject({{"range", makeRange(0, 0, 0, 0)},
                                       {"severity", makeNumber(severityNumber(Severity::Warning))},
                                       {"code", makeStringVal("")},
                                       {"source", makeStringVal("vesk")},
                                       {"message", makeStringVal(std::move(message))}});
        return makeObject({{"uri", makeStringVal(uri)}, {"diagnostics", JsonValue::makeArray({std::move(notice)})}});
    }
    std::string path = documentPath(uri);
    DiagnosticEngine engine;
    engine.sources[path] = text;
    Lexer lexer(text, path, engine);
    Parser parser(lexer.tokenize(), engine);
    std::shared_ptr<Program> program = parser.parseProgram();
    // Declared outside the branch because the use sites read below belong to the checker.
    std::unique_ptr<TypeChecker> checker;
    if (program && !engine.hasErrors) {
        checker = std::make_unique<TypeChecker>(engine);
        checker->setSourcePath(path);
        checker->check(*program);
    }
    // A named map that outlives the call: a temporary in its place would be destroyed after the
    // next statement and leave `modules` with a dangling reference.
    static const std::unordered_map<std::string, SourceLocation> NO_MODULES;
    ModuleDiagnostics modules(path, checker ? checker->moduleUseSites : NO_MODULES, engine, encoding);
    PositionConverter positions(text, encoding);
    JsonValue list = JsonValue::makeArray({});
    for (const Diagnostic& diagnostic : engine.diagnostics) {
        const std::string& file = diagnostic.location.file.str();
        // A diagnostic without a file counts as the document's own. One from another file that no
        // use site links to the document is left out of the list.
        if (file.empty() || file == path) {
            list.arrayValue.push_back(
                diagnosticObject(diagnostic, locationRange(diagnostic.location, positions), diagnostic.message));
        } else if (JsonValue placed = modules.place(diagnostic, positions); !placed.objectValue.empty()) {
            list.arrayValue.push_back(std::move(placed));
        }
    }
    // An empty list is sent too: the protocol has each message replace the earlier diagnostics of
    // the URI, so this is what clears them.
    return makeObject({{"uri", makeStringVal(uri)}, {"diagnostics", std::move(list)}});
}

} // namespace vesk::lsp
