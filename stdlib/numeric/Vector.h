#pragma once

#include <string>
#include <vector>

namespace vesk::stdlib {

// A real vector of any dimension. Operations on two vectors of different lengths use the
// shorter length (only cross pads, with zeros); nothing fails.
class Vector {
public:
    Vector() = default;
    explicit Vector(std::vector<double> components) : components(std::move(components)) {}

    Vector add(const Vector& other) const;
    Vector sub(const Vector& other) const;
    Vector scale(double factor) const;
    Vector neg() const;
    double dot(const Vector& other) const;
    // Of the first three components of each (missing ones read 0.0); always three components.
    Vector cross(const Vector& other) const;
    double normSq() const;
    double norm() const;
    // A copy when the norm is exactly 0, else every component times the reciprocal norm.
    Vector normalize() const;
    double distanceTo(const Vector& other) const;
    // Radians in [0, pi]; 0.0 when either norm is 0.
    double angleTo(const Vector& other) const;
    // This vector projected onto `other`: other's length, or this length of zeros for a zero other.
    Vector projectOn(const Vector& other) const;
    // This vector reflected about the hyperplane with the given normal.
    Vector reflect(const Vector& normal) const;
    // "Vector([1.0000, 2.5000])".
    std::string toString() const;

    std::vector<double> components;
};

} // namespace vesk::stdlib
