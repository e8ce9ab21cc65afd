#pragma once

namespace vesk {

// The release of the toolchain: `vesk version` and the updater report it.
inline constexpr const char* kToolchainVersion = "v1.2.0";

} // namespace vesk
