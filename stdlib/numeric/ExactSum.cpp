#include "stdlib/numeric/ExactSum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace vesk::stdlib {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Of two neighbouring doubles, the one whose last digit is even: the choice of a tie.
double evenOf(double a, double b) { return (std::bit_cast<uint64_t>(a) & 1) == 0 ? a : b; }

int signOf(double x) { return (x > 0) - (x < 0); }

// A correction towards the right rounding takes one or two steps from a first guess a few
// units off; the bound only guards against a fault.
constexpr int MAX_STEPS = 8;

// A margin widened past the rounding of the gap it is compared with.
double widened(double margin) { return margin * (1 + 0x1p-40) + 0x1p-1060; }

} // namespace

ExactCount ExactCount::of(unsigned __int128 count) {
    ExactCount exact;
    exact.high = double(count);
    exact.low = double(__int128(count) - __int128(exact.high));
    return exact;
}

void ExactSum::add(double x) {
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        double partial = partials[i];
        if (std::fabs(x) < std::fabs(partial)) std::swap(x, partial);
        double high = x + partial;
        double low = partial - (high - x);
        if (low != 0.0) partials[kept++] = low;
        x = high;
    }
    if (kept == partials.size()) {
        // Never reached by doubles in practice; if it were, the two smallest parts merge
        // (a rounding far below the total's last place) rather than run off the array.
        partials[1] += partials[0];
        std::move(partials.begin() + 1, partials.end(), partials.begin());
        --kept;
    }
    partials[kept] = x;
    count = kept + 1;
}

void ExactSum::addProduct(double a, double b) {
    double product = a * b;
    add(product);
    add(std::fma(a, b, -product));
}

void ExactSum::addProductOf(const ExactSum& other, double b) {
    for (size_t i = 0; i < other.count; ++i) addProduct(other.partials[i], b);
}

void ExactSum::subtractSquareOf(const ExactSum& other) {
    for (size_t i = 0; i < other.count; ++i)
        for (size_t j = 0; j < other.count; ++j) addProduct(-other.partials[i], other.partials[j]);
}

void ExactSum::scale(int power) {
    for (size_t i = 0; i < count; ++i) partials[i] = std::ldexp(partials[i], power);
}

double ExactSum::value() const {
    if (count == 0) return 0.0;
    size_t i = count - 1;
    double high = partials[i], low = 0.0;
    while (i > 0) {
        double x = high;
        double y = partials[--i];
        high = x + y;
        low = y - (high - x);
        if (low != 0.0) break;
    }
    // The rest below the rounding point decides a tie between two neighbours.
    if (i > 0 && ((low < 0 && partials[i - 1] < 0) || (low > 0 && partials[i - 1] > 0))) {
        double nudged = high + low * 2;
        if (low * 2 == nudged - high) high = nudged;
    }
    return high;
}

void ExactSum::subtractProduct(double a, const ExactCount& b) {
    addProduct(-a, b.high);
    addProduct(-a, b.low);
}

double ExactSum::quotient(const ExactCount& divisor) const {
    double q = value() / divisor.high;
    if (q == 0.0 || !std::isfinite(q)) return q;
    for (int step = 0; step < MAX_STEPS; ++step) {
        // The remainder of this guess, exactly; the guess is right when the remainder is less
        // than half the divisor's worth of one step to the neighbour on the remainder's side.
        ExactSum remainder = *this;
        remainder.subtractProduct(q, divisor);
        const int side = signOf(remainder.value());
        if (side == 0) return q;
        const double next = std::nextafter(q, side > 0 ? INF : -INF);
        ExactSum against = remainder;
        against.scale(1);
        against.subtractProduct(next - q, divisor);
        const int beyond = signOf(against.value()) * side;
        if (beyond == 0) return evenOf(q, next);
        if (beyond < 0) return q;
        q = next;
    }
    return q;
}

double ExactSum::lessSquare(double root, double half, const ExactCount& divisor) const {
    // (root + half)^2 = root^2 + 2 root half + half^2, each part exact (half is a power of two).
    ExactSum rest = *this;
    const double parts[] = {root * root, std::fma(root, root, -(root * root)), 2 * root * half, half * half};
    for (double part : parts) rest.subtractProduct(part, divisor);
    return rest.value();
}

bool ExactSum::quotientHolds(double quotient, const ExactCount& divisor, double margin) const {
    if (quotient == 0.0 || !std::isfinite(quotient)) return false;
    for (double side : {-INF, INF}) {
        // Twice the gap to the midpoint: 2 * sum - (quotient + neighbour) * divisor.
        ExactSum gap = *this;
        gap.scale(1);
        gap.subtractProduct(quotient, divisor);
        gap.subtractProduct(std::nextafter(quotient, side), divisor);
        const double twice = gap.value();
        if (side > 0 ? !(twice < -2 * widened(margin)) : !(twice > 2 * widened(margin))) return false;
    }
    return true;
}

bool ExactSum::rootHolds(double root, const ExactCount& divisor, double margin) const {
    if (root == 0.0 || !std::isfinite(root)) return false;
    const double up = std::nextafter(root, INF), down = std::nextafter(root, 0.0);
    return lessSquare(root, (up - root) / 2, divisor) < -widened(margin) &&
           lessSquare(root, (down - root) / 2, divisor) > widened(margin);
}

double ExactSum::rootOfQuotient(const ExactCount& divisor) const {
    double root = std::sqrt(std::max(0.0, quotient(divisor)));
    if (root == 0.0 || !std::isfinite(root)) return root;
    for (int step = 0; step < MAX_STEPS; ++step) {
        // Right when the quotient lies between the squares of the midpoints to both neighbours.
        const double up = std::nextafter(root, INF), down = std::nextafter(root, 0.0);
        const int above = signOf(lessSquare(root, (up - root) / 2, divisor));
        if (above == 0) return evenOf(root, up);
        if (above > 0) {
            root = up;
            continue;
        }
        const int below = signOf(lessSquare(root, (down - root) / 2, divisor));
        if (below == 0) return evenOf(root, down);
        if (below < 0) {
            root = down;
            continue;
        }
        return root;
    }
    return root;
}

} // namespace vesk::stdlib
