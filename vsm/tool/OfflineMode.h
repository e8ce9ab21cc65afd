#pragma once

#include <string>

namespace vsm {

// Offline mode: asked for with --offline (the dispatcher passes it on here) or
// with VSM_OFFLINE set to "1" or "true". Both mean the same to every command:
// no request leaves the machine.
void requestOfflineMode();
bool offlineMode();

// Throws VsmException (exit 5) saying that offline mode forbids `what` (for
// example "searching the registry"), when offline mode is on.
void requireOnline(const std::string& what);

}  // namespace vsm
