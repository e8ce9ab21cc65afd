/*
 * Implements vector algebra on component lists whose lengths may differ. Sums, differences and dot
 * products stop at the shorter list, while cross reads missing components as 0. Lengths,
 * distances, angles, projections and reflections are built on these, with zero-length vectors
 * handled before any division. Each operation returns a new value and leaves its operands alone.
 */
#include "stdlib/numeric/Vector.h"

#include "stdlib/numeric/FixedPoint.h"

#include <algorithm>
#include <cmath>

namespace vesk::stdlib {

namespace {

size_t shorter(const Vector& a, const Vector& b) { return std::min(a.components.size(), b.components.size()); }

double componentOr0(const Vector& v, size_t i) { return i < v.components.size() ? v.components[i] : 0.0; }

} // namespace

Vector Vector::add(const Vector& other) const {
    size_t k = shorter(*this, other);
    std::vector<double> result(k);
    for (size_t i = 0; i < k; ++i) result[i] = components[i] + other.components[i];
    return Vector(std::move(result));
}

Vector Vector::sub(const Vector& other) const {
    size_t k = shorter(*this, other);
    std::vector<double> result(k);
    for (size_t i = 0; i < k; ++i) result[i] = components[i] - other.components[i];
    return Vector(std::move(result));
}

Vector Vector::scale(double factor) const {
    std::vector<double> result(components.size());
    for (size_t i = 0; i < components.size(); ++i) result[i] = components[i] * factor;
    return Vector(std::move(result));
}

Vector Vector::neg() const {
    std::vector<double> result(components.size());
    for (size_t i = 0; i < components.size(); ++i) result[i] = -components[i];
    return Vector(std::move(result));
}

double Vector::dot(const Vector& other) const {
    size_t k = shorter(*this, other);
    double sum = 0.0;
    for (size_t i = 0; i < k; ++i) sum += components[i] * other.components[i];
    return sum;
}

// The result has three components whatever the inputs: [1, 0] cross [0, 1] gives [0, 0, 1], and
// components past the third are ignored.
Vector Vector::cross(const Vector& other) const {
    double a0 = componentOr0(*this, 0), a1 = componentOr0(*this, 1), a2 = componentOr0(*this, 2);
    double b0 = componentOr0(other, 0), b1 = componentOr0(other, 1), b2 = componentOr0(other, 2);
    return Vector({a1 * b2 - a2 * b1, a2 * b0 - a0 * b2, a0 * b1 - a1 * b0});
}

double Vector::normSq() const {
    double sum = 0.0;
    for (double c : components) sum += c * c;
    return sum;
}

double Vector::norm() const { return std::sqrt(normSq()); }

Vector Vector::normalize() const {
    double d = norm();
    if (d == 0.0) return *this;
    return scale(1.0 / d);
}

// Only shared components count, because sub cuts to the shorter list: [3, 4, 9] is 5 away from [0,
// 0].
double Vector::distanceTo(const Vector& other) const { return sub(other).norm(); }

double Vector::angleTo(const Vector& other) const {
    double p = dot(other);
    double mine = norm(), theirs = other.norm();
    if (mine == 0.0 || theirs == 0.0) return 0.0;
    double c = p / (theirs * mine);
    // Rounding can push the cosine of nearly parallel vectors just past 1 or -1, where acos would
    // return NaN.
    if (c < -1.0) c = -1.0;
    else if (c > 1.0) c = 1.0;
    return std::acos(c);
}

// The result takes the other vector's length, except that a zero vector there gives zeros in this
// one's length. For [3, 4] on [2, 0], p = 6 and s = 4, so the result is [2, 0] * 1.5 = [3, 0].
Vector Vector::projectOn(const Vector& other) const {
    double s = other.normSq();
    if (s == 0.0) return Vector(std::vector<double>(components.size(), 0.0));
    size_t k = shorter(*this, other);
    double p = 0.0;
    for (size_t i = 0; i < k; ++i) p += other.components[i] * components[i];
    return other.scale(p / s);
}

// Subtracts twice the part along the normal, which need not have unit length: [1, -1] with normal
// [0, 2] has unit [0, 1] and t = -2, giving [1, 1]. A zero normal leaves the shared components
// unchanged.
Vector Vector::reflect(const Vector& normal) const {
    double d = normal.norm();
    Vector unit = d == 0.0 ? normal : normal.scale(1.0 / d);
    size_t k = shorter(*this, unit);
    double t = 0.0;
    for (size_t i = 0; i < k; ++i) t += unit.components[i] * components[i];
    t *= 2.0;
    return sub(unit.scale(t));
}

std::string Vector::toString() const {
    std::string text = "Vector([";
    for (size_t i = 0; i < components.size(); ++i) {
        if (i) text += ", ";
        appendFixed4(text, components[i]);
    }
    text += "])";
    return text;
}

} // namespace vesk::stdlib
