#include <algorithm>

#include "cli/format/Formatter.h"
#include "editor/lsp/Navigation.h"
#include "editor/lsp/Ranges.h"
#include "editor/protocol/JsonFields.h"

namespace vesk::lsp {

using editor::makeObject;
using editor::makeStringVal;
using stdlib::JsonValue;

JsonValue formattingEdits(const std::string& text) {
    JsonValue edits = JsonValue::makeArray({});
    std::string formatted = fmt::Formatter::format(text, fmt::FormatOptions{});
    if (formatted == text)
        return edits;
    // Ends two lines past the last line feed, so the range always covers the whole document.
    int64_t lineFeeds = int64_t(std::count(text.begin(), text.end(), '\n'));
    edits.arrayValue.push_back(
        makeObject({{"range", makeRange(0, 0, lineFeeds + 2, 0)}, {"newText", makeStringVal(std::move(formatted))}}));
    return edits;
}

} // namespace vesk::lsp
