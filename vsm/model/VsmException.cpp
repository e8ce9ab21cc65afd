/*
 * Builds the package manager's exception and turns its code into a printed id, a title and a
 * message with optional help. Both lookups check the code's range first, so a value outside the
 * enum still prints with a fallback id and title.
 */
#include "vsm/model/VsmException.h"

#include <cstdio>

namespace vsm {

namespace {

// Indexed by the value of ErrorCode, so the order must match the enum, and a new code needs its
// title at the same position.
const char* const TITLES[] = {
    "manifest parse error",
    "invalid package name",
    "invalid version or constraint",
    "dependency not found",
    "dependency conflict",
    "package not found",
    "checksum verification failed",
    "registry error",
    "authentication error",
    "invalid package archive",
    "path traversal security violation",
    "build failed",
    "dependency resolution gave up",
    "file system error",
    "usage error",
};

// The upper bound names the last enumerator and must move when a code is added after it.
bool known(ErrorCode code) {
    auto value = static_cast<int32_t>(code);
    return value >= 0 && value <= static_cast<int32_t>(ErrorCode::UsageError);
}

}  // namespace

VsmException::VsmException(ErrorCode code, std::string message, std::string help, ExitCode exitCode)
    : std::runtime_error(message), code(code), message(std::move(message)), help(std::move(help)),
      exitCode(exitCode) {}

std::string VsmException::idOf(ErrorCode code) {
    if (!known(code)) return "VSM000";
    char id[16];
    // Ids start at one: code 0 gives VSM001 and code 14 gives VSM015, which leaves VSM000 for
    // unknown codes.
    std::snprintf(id, sizeof id, "VSM%03d", static_cast<int>(code) + 1);
    return id;
}

std::string VsmException::titleOf(ErrorCode code) {
    return known(code) ? TITLES[static_cast<int32_t>(code)] : "error";
}

void VsmException::print(std::ostream& out) const {
    out << "error[" << idOf(code) << "]: " << titleOf(code) << "\n";
    out << "  " << message << "\n";
    if (!help.empty()) out << "  = help: " << help << "\n";
}

}  // namespace vsm
