#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk::stdlib {

// A whole number as the exact sum of two doubles (every count up to 2^106).
struct ExactCount {
    double high = 0.0, low = 0.0;
    static ExactCount of(unsigned __int128 count);
};

// A sum of doubles kept exactly as a few non-overlapping doubles (Shewchuk's partials), so that
// neither the order of the terms nor a large cancelling part changes it. Sums of doubles take
// a few partials, so a fixed array holds them. No partial may overflow: callers scale their
// terms where they could.
class ExactSum {
public:
    void add(double x);
    // a * b, exactly (the product and its rounding error, by fused multiply-add).
    void addProduct(double a, double b);
    // other * b, and less other^2, exactly.
    void addProductOf(const ExactSum& other, double b);
    void subtractSquareOf(const ExactSum& other);
    // Every partial times 2^power.
    void scale(int power);

    // The sum rounded once, half to even, as a single addition would round it; its sign is the
    // exact sum's sign.
    double value() const;
    // The sum divided by `divisor`, rounded once, half to even.
    double quotient(const ExactCount& divisor) const;
    // The square root of the sum divided by `divisor`, rounded once (the sum is not negative).
    double rootOfQuotient(const ExactCount& divisor) const;

    // Whether every sum within `margin` of this one gives `quotient` (or `root`) as above: a sum
    // known only that closely still has its rounded result when both midpoints to the
    // neighbouring doubles lie farther away.
    bool quotientHolds(double quotient, const ExactCount& divisor, double margin) const;
    bool rootHolds(double root, const ExactCount& divisor, double margin) const;

private:
    void subtractProduct(double a, const ExactCount& b);
    // This sum less (root + half)^2 * divisor, rounded once (its sign exact): where it lies
    // against a midpoint.
    double lessSquare(double root, double half, const ExactCount& divisor) const;

    std::array<double, 64> partials{};
    size_t count = 0;
};

} // namespace vesk::stdlib
