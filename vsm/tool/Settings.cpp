/*
 * Turns two environment variables into checked numbers. Both public functions go through
 * wholeNumber, which gives nothing for an unset or empty variable, a number for a good one, and
 * throws a usage error for the rest. The callers then put in the default or apply the ceiling. The
 * environment is read again on each call and nothing is cached.
 */
#include "vsm/tool/Settings.h"

#include "vsm/model/VsmException.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace vsm {

namespace {

constexpr long DEFAULT_TIMEOUT_SECONDS = 30;
constexpr uint64_t MAX_TIMEOUT_SECONDS = 86400;

// The whole number a setting holds: none when it is unset or empty; throws
// when it holds anything but 1 to `most` in decimal digits.
std::optional<uint64_t> wholeNumber(const char* name, uint64_t most, const std::string& what,
                                    const std::string& help) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    std::string value = text;
    uint64_t number = 0;
    // UINT64_MAX has 20 digits, so longer text is refused before the loop looks at it, even when
    // the extra digits are leading zeros.
    bool readable = value.size() <= 20;
    for (char c : value) {
        // Tests before multiplying that number * 10 + digit still fits. With number at
        // 1844674407370955161, a digit 5 reaches UINT64_MAX exactly and passes, while a 6 lowers
        // the quotient to 1844674407370955160 and is refused. The digit test comes first because
        // the subtraction only makes sense for '0' to '9'.
        if (c < '0' || c > '9' || number > (UINT64_MAX - uint64_t(c - '0')) / 10) readable = false;
        if (!readable) break;
        number = number * 10 + uint64_t(c - '0');
    }
    if (!readable || number == 0 || number > most)
        throw VsmException(ErrorCode::UsageError,
                           std::string(name) + " is '" + value + "', which is not " + what + ".",
                           "Set " + std::string(name) + " to " + help + ", or unset it.", ExitCode::UsageError);
    return number;
}

}  // namespace

long networkTimeoutSeconds() {
    auto seconds = wholeNumber("VSM_NETWORK_TIMEOUT", MAX_TIMEOUT_SECONDS,
                               "a whole number of seconds from 1 to " + std::to_string(MAX_TIMEOUT_SECONDS),
                               "the seconds a connection may stall (" + std::to_string(DEFAULT_TIMEOUT_SECONDS) +
                                   " when unset)");
    // The cast cannot lose anything, because wholeNumber has already refused values above
    // MAX_TIMEOUT_SECONDS.
    return seconds ? long(*seconds) : DEFAULT_TIMEOUT_SECONDS;
}

uint64_t maxDownloadBytes(uint64_t ceiling) {
    auto bytes = wholeNumber("VSM_MAX_DOWNLOAD_BYTES", UINT64_MAX, "a whole number of bytes above 0",
                             "the most bytes a download may bring (at most " + std::to_string(ceiling) + ")");
    // A value above the ceiling is lowered without an error, unlike an overlong timeout, which
    // throws. With a ceiling of 1000, a setting of 500 gives 500 and 5000 gives 1000.
    return bytes && *bytes < ceiling ? *bytes : ceiling;
}

}  // namespace vsm
