#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::stdlib {

// A dense n-dimensional array of doubles in row-major order. The data holds at least the
// shape's element count (padded with zeros, never shortened), and every operation on "the
// data" sees all of it. Mismatched shapes and indices have defined results; only element
// storage can fail (a length error for shapes whose sizes multiply past 2^60 - 1, counting
// only the non-zero sizes, so that no loop over a dimension can run away).
class Tensor {
public:
    using Shape = std::vector<uint64_t>;

    Tensor() = default;
    Tensor(Shape shape, std::vector<double> data);

    static Tensor create(Shape shape, std::vector<double> data) { return Tensor(std::move(shape), std::move(data)); }
    static Tensor zeros(Shape shape) { return full(std::move(shape), 0.0); }
    static Tensor ones(Shape shape) { return full(std::move(shape), 1.0); }
    static Tensor full(Shape shape, double value);
    static Tensor arange(double start, double stop, double step);
    static Tensor eye(uint64_t n);
    // Uniform [0, 1) and standard normal values from process-wide generators seeded 42 and 1337.
    static Tensor rand(Shape shape);
    static Tensor randn(Shape shape);

    // The shape's element count: 1 for an empty shape, 0 when a size is 0.
    static uint64_t elementCount(const Shape& shape);

    uint64_t flatIndex(const Shape& indices) const;
    double get(const Shape& indices) const;
    void set(const Shape& indices, double value);

    Tensor scale(double x) const;
    Tensor addScalar(double x) const;
    Tensor add(const Tensor& other) const;
    Tensor sub(const Tensor& other) const;
    Tensor mul(const Tensor& other) const;
    Tensor div(const Tensor& other) const;

    Tensor matmul(const Tensor& other) const;
    Tensor dot(const Tensor& other) const;
    Tensor transpose() const;
    Tensor reshape(const Shape& newShape) const;
    Tensor flatten() const;

    double sum() const;
    double mean() const;
    double min() const;
    double max() const;
    double norm() const;

    Tensor relu() const;
    Tensor sigmoid() const;
    Tensor tanh() const;
    Tensor softmax() const;
    Tensor exp() const;
    Tensor log() const;
    Tensor abs() const;
    Tensor sqrt() const;
    Tensor pow(double p) const;

    std::string toString() const;

    Shape shape;
    Shape strides;
    std::vector<double> data;

private:
    void computeStrides();
    template <typename F> Tensor map(F f) const;
    template <typename F> Tensor combine(const Tensor& other, F f) const;
};

} // namespace vesk::stdlib
