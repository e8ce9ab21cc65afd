#include "vsm/tool/TextOutput.h"

#include "vsm/model/VsmException.h"

namespace vsm {

void requireTextOutput(const Args& args, const std::string& command) {
    if (!args.hasFlag("json")) return;
    throw VsmException(ErrorCode::UsageError, "'vsm " + command + "' has no JSON output; --json is refused.",
                       "Leave out --json; 'vsm list', 'vsm tree' and 'vsm info' write JSON.", ExitCode::UsageError);
}

}  // namespace vsm
