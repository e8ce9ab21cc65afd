#pragma once

namespace vesk {

// The release of the toolchain: `vesk version` and the updater report it.
inline constexpr const char* TOOLCHAIN_VERSION = "v1.2.0";

} // namespace vesk
