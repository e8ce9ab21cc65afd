#include "editor/lsp/Diagnostics.h"

#include <algorithm>
#include <cstdint>

#include "checker/TypeChecker.h"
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

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int severityNumber(Severity severity) {
    switch (severity) {
    case Severity::Warning: return 2;
    case Severity::Note: return 3;
    default: return 1;
    }
}

JsonValue diagnosticObject(const Diagnostic& diagnostic) {
    int64_t line = toZeroBased(diagnostic.location.line);
    int64_t character = toZeroBased(diagnostic.location.column);
    uint64_t length = diagnostic.location.length == 0 ? 1 : diagnostic.location.length;
    int64_t end = character + int64_t(std::min<uint64_t>(length, uint64_t(INT32_MAX)));
    return makeObject({{"range", makeRange(line, character, line, std::min<int64_t>(end, INT32_MAX))},
                       {"severity", makeNumber(severityNumber(diagnostic.severity))},
                       {"code", makeStringVal(diagnostic.code)},
                       {"source", makeStringVal("vesk")},
                       {"message", makeStringVal(diagnostic.message)}});
}

} // namespace

std::string documentPath(const std::string& uri) {
    std::string_view rest = uri;
    if (rest.size() > 6 && rest.substr(0, 7) == "file://")
        rest.remove_prefix(7);
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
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

JsonValue diagnosticsParams(const std::string& uri, const std::string& text) {
    std::string path = documentPath(uri);
    DiagnosticEngine engine;
    engine.sources[path] = text;
    Lexer lexer(text, path, engine);
    Parser parser(lexer.tokenize(), engine);
    std::shared_ptr<Program> program = parser.parseProgram();
    if (program && !engine.hasErrors) {
        TypeChecker checker(engine);
        checker.setSourcePath(path);
        checker.check(*program);
    }
    JsonValue list = JsonValue::makeArray({});
    for (const Diagnostic& diagnostic : engine.diagnostics) {
        const std::string& file = diagnostic.location.file.str();
        if (!file.empty() && file != path)
            continue;
        list.arrayValue.push_back(diagnosticObject(diagnostic));
    }
    return makeObject({{"uri", makeStringVal(uri)}, {"diagnostics", std::move(list)}});
}

} // namespace vesk::lsp
