#pragma once

#include <cstdint>
#include <ctime>

namespace vesk::stdlib {

// Local wall-clock fields to an instant, in the time zone in force (TZ as the process
// environment holds it now). Resolved the same way every time, whatever ran before: a wall
// time that occurs twice (the hour that repeats when summer time ends) is its first
// occurrence, and one that does not occur (the hour skipped when summer time starts) takes
// the offset in force before the change, as python's zoneinfo does with fold=0.
class LocalTime {
public:
    // Seconds since the epoch of the fields (tm_year from 1900, tm_mon from 0; out-of-range
    // fields carry over as in timegm; tm_isdst, tm_wday and tm_yday are ignored). -1 when the
    // instant cannot be represented.
    static int64_t instantOf(const std::tm& fields);
};

} // namespace vesk::stdlib
