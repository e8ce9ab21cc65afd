/*
 * Joins a process-wide flag, which nothing here clears, with an environment variable read again at
 * each query.
 */
#include "vsm/tool/OfflineMode.h"

#include "vsm/model/VsmException.h"

#include <cstdlib>

namespace vsm {

namespace {

bool requested = false;

}  // namespace

void requestOfflineMode() { requested = true; }

bool offlineMode() {
    if (requested) return true;
    const char* value = std::getenv("VSM_OFFLINE");
    // The match is exact: "TRUE" or "yes" leaves offline mode off.
    return value && (std::string(value) == "1" || std::string(value) == "true");
}

// Call this before sending, since the message says nothing was sent.
void requireOnline(const std::string& what) {
    if (!offlineMode()) return;
    throw VsmException(ErrorCode::RegistryError,
                       "Offline mode (--offline or VSM_OFFLINE) forbids " + what + "; nothing was sent.",
                       "Run the command again without --offline and with VSM_OFFLINE unset.",
                       ExitCode::RegistryUnavailable);
}

}  // namespace vsm
