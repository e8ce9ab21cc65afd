#include "stdlib/numeric/FixedPoint.h"

#include <cmath>
#include <cstdio>

namespace vesk::stdlib {

void appendFixed4(std::string& out, double value, bool signedNan) {
    if (std::isnan(value)) {
        out += (signedNan && std::signbit(value)) ? "-nan" : "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // 309 integral digits, the point, four decimals and the sign fit in 320 bytes.
    char buffer[320];
    int length = std::snprintf(buffer, sizeof buffer, "%.4f", value);
    out.append(buffer, size_t(length));
}

} // namespace vesk::stdlib
