#include "stdlib/system/LocalTime.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace vesk::stdlib {

namespace {

constexpr int64_t DAY_SECONDS = 86400;

// Seconds east of UTC in force at an instant; localtime_r reads no environment, so it depends
// on nothing but the zone loaded last (see ProcessEnvironment, which reloads it when TZ changes).
std::optional<int64_t> offsetAt(int64_t seconds) {
    std::time_t moment = std::time_t(seconds);
    std::tm record{};
    if (!localtime_r(&moment, &record)) return std::nullopt;
    return int64_t(record.tm_gmtoff);
}

} // namespace

int64_t LocalTime::instantOf(const std::tm& fields) {
    std::tm record = fields;
    errno = 0;
    std::time_t wall = timegm(&record); // the wall time read as if it were UTC
    if (wall == -1 && errno == EOVERFLOW) return -1;
    int64_t asUtc = int64_t(wall);
    // The offsets on either side of any change near this wall time: no zone offset exceeds
    // 14 hours, so a day away lies beyond the change.
    std::optional<int64_t> before = offsetAt(asUtc - DAY_SECONDS);
    std::optional<int64_t> after = offsetAt(asUtc + DAY_SECONDS);
    if (!before || !after) return -1;
    std::optional<int64_t> first;
    for (int64_t offset : {*before, *after}) {
        int64_t candidate = asUtc - offset;
        if (offsetAt(candidate) == offset) first = first ? std::min(*first, candidate) : candidate;
    }
    // In a gap no instant shows this wall time: the offset before the change applies.
    return first ? *first : asUtc - *before;
}

} // namespace vesk::stdlib
