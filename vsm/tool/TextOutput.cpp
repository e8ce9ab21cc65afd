/*
 * Helpers for commands that print text: one turns --json away before output starts to be trusted
 * as JSON, the other makes a name fit for a single line.
 */
#include "vsm/tool/TextOutput.h"

#include "vsm/model/JsonText.h"
#include "vsm/model/VsmException.h"

namespace vsm {

void requireTextOutput(const Args& args, const std::string& command) {
    if (!args.hasFlag("json")) return;
    throw VsmException(ErrorCode::UsageError, "'vsm " + command + "' has no JSON output; --json is refused.",
                       "Leave out --json; 'vsm list', 'vsm tree' and 'vsm info' write JSON.", ExitCode::UsageError);
}

std::string shownName(const std::string& name, size_t maxBytes) {
    bool cut = name.size() > maxBytes;
    std::string kept = cut ? name.substr(0, maxBytes) : name;
    // A leading quote forces quoting, so that a plain name cannot be taken for a quoted one.
    bool plain = kept.empty() || kept.front() != '"';
    for (char c : kept)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\') plain = false;
    std::string shown = plain ? kept : jsonQuote(kept);
    // The note goes outside the quotes and gives the full length: "abcdef" cut at 3 shows as
    // abc... (6 bytes).
    if (cut) shown += "... (" + std::to_string(name.size()) + " bytes)";
    return shown;
}

}  // namespace vsm
