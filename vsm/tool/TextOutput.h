#pragma once

#include "vsm/tool/Args.h"

#include <cstdint>
#include <string>

namespace vsm {

// Refuses --json (a usage error) for a command whose output has no JSON form,
// so that a script never takes text for JSON.
void requireTextOutput(const Args& args, const std::string& command);

// A file name as a listing or a message shows it, on one line whatever it
// holds: as it is when it is plain, else quoted and escaped as a JSON string
// ("a\nb"). A name past `maxBytes` is cut there, with "..." and its length after it.
std::string shownName(const std::string& name, size_t maxBytes = SIZE_MAX);

}  // namespace vsm
