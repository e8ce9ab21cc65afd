#include "checker/Symbol.h"
#include "editor/lsp/DocumentAnalysis.h"
#include "editor/lsp/Navigation.h"
#include "editor/lsp/PositionConverter.h"
#include "editor/lsp/Ranges.h"
#include "editor/lsp/TextPositions.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

JsonValue definitionResult(const std::string& text, const std::string& uri, int line, int character,
                           PositionConverter& positions) {
    std::string word = getWordAtPosition(text, line, character);
    if (word.empty())
        return JsonValue();
    DocumentAnalysis analysis(text, uri);
    Symbol* symbol = analysis.lookupGlobal(word);
    // Builtins carry no file: answering with the first bytes of this document would send the
    // editor somewhere meaningless. A name from another file has no place in this one.
    if (!symbol || symbol->location.line == 0 || symbol->location.file.str() != uri)
        return JsonValue();
    int64_t startLine = toZeroBased(symbol->location.line);
    int64_t startCharacter = toZeroBased(symbol->location.column);
    int64_t endCharacter = startCharacter + int64_t(word.size());
    return makeObject({{"uri", makeStringVal(uri)},
                       {"range", makeRange(startLine, positions.toClient(startLine, startCharacter), startLine,
                                           positions.toClient(startLine, endCharacter))}});
}

} // namespace vesk::lsp
