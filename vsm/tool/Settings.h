#pragma once

#include <cstdint>

namespace vsm {

// Numeric settings from the environment, read whole: a value that does not
// read is refused by name (a usage error) rather than replaced by a default.

// Seconds a connection may stall, from VSM_NETWORK_TIMEOUT; 30 when unset.
long networkTimeoutSeconds();

// The largest download, from VSM_MAX_DOWNLOAD_BYTES, held to `ceiling`;
// `ceiling` when unset.
uint64_t maxDownloadBytes(uint64_t ceiling);

}  // namespace vsm
