#pragma once

#include "vsm/tool/Args.h"

#include <string>

namespace vsm {

// Refuses --json (a usage error) for a command whose output has no JSON form,
// so that a script never takes text for JSON.
void requireTextOutput(const Args& args, const std::string& command);

}  // namespace vsm
