/*
 * Builds dense tensors and computes with them on one flat run of doubles. A factory or operation
 * prepares the values and hands them with a shape to the constructor, which pads them, bounds the
 * shape and derives the strides that index lookups use. Elementwise work goes through map and
 * combine, which walk the flat data and keep the left operand's shape, while matrix products read
 * rows and columns from the shape through matrixView. Operands stay untouched except by set, which
 * writes in place. The random factories draw from two static engines, so their results depend on
 * the calls made before.
 */
#include "stdlib/numeric/Tensor.h"

#include "stdlib/numeric/ElementLimit.h"
#include "stdlib/numeric/FixedPoint.h"
#include "stdlib/numeric/RandomDraws.h"
#include "stdlib/numeric/ScaledRow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vesk::stdlib {

namespace {

// The shortest text that reads back as the same double.
std::string shortest(double value) {
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out and the
    // error code needs no check. No terminator is written, so the returned end pointer fixes the
    // length.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The most doubles one list may hold on this machine: the element limit, or what its memory holds.
uint64_t mostDoublesInMemory() {
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, and then the element limit alone decides. Otherwise 16 GiB of
    // physical memory, for example, allows 2^34 / 8 = 2^31 doubles.
    if (pages <= 0 || pageSize <= 0) return MAX_ELEMENTS;
    return std::min<uint64_t>(MAX_ELEMENTS, uint64_t(pages) * uint64_t(pageSize) / sizeof(double));
}

[[noreturn]] void rangeTooLong(double start, double stop, double step, double estimate) {
    std::string range = "arange(" + shortest(start) + ", " + shortest(stop) + ", " + shortest(step) + ")";
    if (std::isinf(estimate)) throw std::length_error(range + " never reaches its stop");
    throw std::length_error(range + " would hold " + shortest(std::floor(estimate) + 1) +
                            " values, more than memory holds");
}

[[noreturn]] void rangeStuck(double value, double step) {
    throw std::length_error("arange: a step of " + shortest(step) + " does not change " + shortest(value) +
                            " (too small for a double of that size), so the values would never reach the stop");
}

// Rank-2 view of a tensor for products: rows and columns by its shape alone.
struct MatrixView {
    uint64_t rows, cols;
};

// A rank-1 tensor is a single row, also as a right operand: {2, 3} times {3} is a mismatch (3
// columns against 1 row), not a matrix-vector product. Above rank 2 just the first two sizes
// count, and an empty shape gives no columns.
MatrixView matrixView(const Tensor& t) {
    if (t.shape.size() >= 2) return {t.shape[0], t.shape[1]};
    if (t.shape.size() == 1) return {1, t.shape[0]};
    return {1, 0};
}

std::mt19937_64& uniformEngine() {
    static std::mt19937_64 engine(42);
    return engine;
}

// Kept apart from the uniform engine so that calls to rand do not shift the sequence randn
// produces.
std::mt19937_64& normalEngine() {
    static std::mt19937_64 engine(1337);
    return engine;
}

} // namespace

// The product is unchecked and could wrap for arbitrary sizes; rand and randn call it after the
// constructor has accepted the shape.
uint64_t Tensor::elementCount(const Shape& shape) {
    uint64_t count = 1;
    for (uint64_t size : shape) count *= size;
    return count;
}

// Data longer than the shape needs is kept whole, so data.size() may exceed the shape's count and
// must not be taken for it. The strides are computed once here; code that assigns the public shape
// directly leaves them stale.
Tensor::Tensor(Shape shapeIn, std::vector<double> dataIn) : shape(std::move(shapeIn)), data(std::move(dataIn)) {
    uint64_t nonZero = 1;
    bool empty = false;
    for (uint64_t size : shape) {
        if (size == 0) empty = true;
        else nonZero = checkedElementCount(nonZero, size);
    }
    uint64_t count = empty ? 0 : nonZero;
    if (data.size() < count) data.resize(count, 0.0);
    computeStrides();
}

// Works from the last dimension back, each stride being the product of the sizes after it: shape
// {2, 3, 4} gives strides {12, 4, 1}.
void Tensor::computeStrides() {
    strides.resize(shape.size());
    uint64_t stride = 1;
    for (size_t i = shape.size(); i-- > 0;) {
        strides[i] = stride;
        stride *= shape[i];
    }
}

Tensor Tensor::full(Shape shape, double value) {
    Tensor result(std::move(shape), {});
    std::fill(result.data.begin(), result.data.end(), value);
    return result;
}

// Values come from repeated addition, so rounding accumulates, and the stop is excluded: arange(0,
// 4, 1) holds 0, 1, 2, 3. A step of 0 becomes 1, and a step pointing away from the stop gives an
// empty tensor.
Tensor Tensor::arange(double start, double stop, double step) {
    if (step == 0) step = 1;
    std::vector<double> values;
    bool rising = step > 0;
    auto beforeStop = [&](double value) { return rising ? stop > value : value > stop; };
    // A step too small to move the first values fails at once (two steps, since a step of half
    // the spacing of doubles moves every other value).
    double second = start + step;
    // Near 2^53 doubles lie 2 apart: from 2^53 + 2 a step of 1 rounds up to 2^53 + 4, and the next
    // one stays there. Testing only the first step would miss this.
    if (beforeStop(start) && (second == start || (beforeStop(second) && second + step == second)))
        rangeStuck(second == start ? start : second, step);
    // A bound fixed up front: a stop that is never passed (infinite), or more values than
    // memory holds, fails here, before the range has taken all there is.
    double estimate = (stop - start) / step;
    // The negated comparison also rejects a NaN estimate, which a plain >= would let through. A
    // NaN step is exempt because the loop ends by itself: the second value is NaN, which is never
    // before the stop.
    if (!std::isnan(step) && beforeStop(start) && !(estimate < double(mostDoublesInMemory())))
        rangeTooLong(start, stop, step, estimate);
    // Only a capacity hint, with one spare place for a fractional estimate; the loop decides the
    // actual count.
    if (estimate > 0) values.reserve(size_t(estimate) + 1);
    for (double value = start; beforeStop(value);) {
        values.push_back(value);
        double next = value + step;
        if (next == value) rangeStuck(value, step); // further on, where doubles lie farther apart
        value = next;
    }
    uint64_t count = values.size();
    return Tensor({count}, std::move(values));
}

Tensor Tensor::eye(uint64_t n) {
    Tensor result({n, n}, {});
    // Row i starts at i * n and its diagonal element lies i further on, hence i * (n + 1).
    for (uint64_t i = 0; i < n; ++i) result.data[i * (n + 1)] = 1.0;
    return result;
}

Tensor Tensor::rand(Shape shape) {
    std::mt19937_64& engine = uniformEngine();
    Tensor result(std::move(shape), {});
    uint64_t count = elementCount(result.shape);
    for (uint64_t i = 0; i < count; ++i) result.data[i] = RandomDraws::canonical(engine);
    return result;
}

// Marsaglia's polar method: a point drawn uniformly inside the unit circle yields two independent
// normal values. With an odd count the last pair's second value is dropped, not saved for the next
// call, so shape {3} uses up two accepted pairs.
Tensor Tensor::randn(Shape shape) {
    std::mt19937_64& engine = normalEngine();
    Tensor result(std::move(shape), {});
    uint64_t count = elementCount(result.shape);
    for (uint64_t i = 0; i < count;) {
        double x, y, r;
        do {
            x = 2 * RandomDraws::canonical(engine) - 1;
            y = 2 * RandomDraws::canonical(engine) - 1;
            // Points outside the circle would spoil the distribution, and r == 0 would put log(0)
            // and a division by zero into the factor below.
            r = x * x + y * y;
        } while (r > 1 || r == 0);
        double f = std::sqrt(-2 * std::log(r) / r);
        result.data[i++] = y * f;
        if (i < count) result.data[i++] = x * f;
    }
    return result;
}

// Missing trailing indices count as 0 and surplus ones are ignored. Indices are not checked
// against their own dimension: in shape {2, 3}, {0, 4} gives 4, the same place as {1, 1}. get and
// set check only the final position against the data.
uint64_t Tensor::flatIndex(const Shape& indices) const {
    uint64_t k = 0;
    size_t n = std::min(indices.size(), shape.size());
    for (size_t i = 0; i < n; ++i) k += strides[i] * indices[i];
    return k;
}

double Tensor::get(const Shape& indices) const {
    uint64_t k = flatIndex(indices);
    return k < data.size() ? data[k] : 0.0;
}

void Tensor::set(const Shape& indices, double value) {
    uint64_t k = flatIndex(indices);
    if (k < data.size()) data[k] = value;
}

template <typename F> Tensor Tensor::map(F f) const {
    std::vector<double> result(data.size());
    for (size_t i = 0; i < data.size(); ++i) result[i] = f(data[i]);
    return Tensor(shape, std::move(result));
}

// Places the other operand does not reach become 0 whatever f is: adding [10, 20] to [1, 2, 3]
// gives [11, 22, 0].
template <typename F> Tensor Tensor::combine(const Tensor& other, F f) const {
    std::vector<double> result(data.size(), 0.0);
    size_t k = std::min(data.size(), other.data.size());
    for (size_t i = 0; i < k; ++i) result[i] = f(data[i], other.data[i]);
    return Tensor(shape, std::move(result));
}

Tensor Tensor::scale(double x) const {
    return map([x](double v) { return v * x; });
}

Tensor Tensor::addScalar(double x) const {
    return map([x](double v) { return v + x; });
}

// A single-element right operand applies to every element, here and in sub, mul and div. The left
// one is not spread likewise: [5] plus [1, 2] gives [6].
Tensor Tensor::add(const Tensor& other) const {
    if (other.data.size() == 1) return addScalar(other.data[0]);
    return combine(other, [](double a, double b) { return a + b; });
}

Tensor Tensor::sub(const Tensor& other) const {
    if (other.data.size() == 1) return addScalar(-other.data[0]);
    return combine(other, [](double a, double b) { return a - b; });
}

Tensor Tensor::mul(const Tensor& other) const {
    if (other.data.size() == 1) return scale(other.data[0]);
    return combine(other, [](double a, double b) { return a * b; });
}

Tensor Tensor::div(const Tensor& other) const {
    if (other.data.size() == 1) {
        double v = other.data[0];
        // 1e12 is the reciprocal of the 1e-12 that replaces zero divisors below, so 3 / 0 comes to
        // about 3e12 on both paths.
        return scale(v == 0 ? 1e12 : 1 / v);
    }
    return combine(other, [](double a, double b) { return a / (b == 0 ? 1e-12 : b); });
}

Tensor Tensor::matmul(const Tensor& other) const {
    MatrixView left = matrixView(*this), right = matrixView(other);
    const uint64_t m = left.rows, k = left.cols, n = right.cols;
    Tensor result({m, n}, {});
    if (k != right.rows) return result;
    const uint64_t leftSize = data.size(), rightSize = other.data.size();
    const double* a = data.data();
    const double* b = other.data.data();
    double* out = result.data.data();
    // One left element in hand while a row of the right operand and of the result is swept:
    // sequential access, and each sum still runs in increasing l. A tensor whose later sizes
    // include 0 may hold fewer elements than the view: missing ones count as 0.
    for (uint64_t i = 0; i < m; ++i) {
        double* row = out + i * n;
        for (uint64_t l = 0; l < k; ++l) {
            uint64_t index = i * k + l;
            // The index grows through both loops, so once it passes the data no later element
            // exists either. This also stops the loops early when a large shape holds no data.
            if (index >= leftSize) return result;
            const double x = a[index];
            uint64_t start = l * n;
            if (start >= rightSize) continue;
            addScaledRow(row, b + start, x, std::min(n, rightSize - start));
        }
    }
    return result;
}

Tensor Tensor::dot(const Tensor& other) const {
    if (shape.size() > 1 || other.shape.size() > 1) return matmul(other);
    size_t k = std::min(data.size(), other.data.size());
    double sum = 0.0;
    for (size_t i = 0; i < k; ++i) sum += data[i] * other.data[i];
    return Tensor({1}, {sum});
}

Tensor Tensor::transpose() const {
    // For ranks other than 2 the sizes are reversed but the data keeps its order; no elements are
    // permuted.
    if (shape.size() != 2) return Tensor(Shape(shape.rbegin(), shape.rend()), data);
    const uint64_t m = shape[0], n = shape[1];
    std::vector<double> result(m * n);
    // Without this test a shape such as {2^50, 0} could run through its outer loop for no
    // elements.
    if (m != 0 && n != 0)
        for (uint64_t i = 0; i < m; ++i)
            for (uint64_t j = 0; j < n; ++j) result[j * m + i] = data[i * n + j];
    return Tensor({n, m}, std::move(result));
}

// The new count must equal the data's length, not the old shape's count, so surplus data can be
// brought into the shape. A mismatch returns an unchanged copy. The overflow check matters because
// {2^32, 2^32} would wrap to 0 and match an empty tensor.
Tensor Tensor::reshape(const Shape& newShape) const {
    uint64_t count = 1;
    for (uint64_t size : newShape)
        if (__builtin_mul_overflow(count, size, &count)) return *this;
    if (count != data.size()) return *this;
    return Tensor(newShape, data);
}

Tensor Tensor::flatten() const { return Tensor({uint64_t(data.size())}, data); }

double Tensor::sum() const {
    double total = 0.0;
    for (double x : data) total += x;
    return total;
}

double Tensor::mean() const { return data.empty() ? 0.0 : sum() / double(data.size()); }

double Tensor::min() const {
    if (data.empty()) return 0.0;
    double best = data[0];
    for (double x : data)
        if (x < best) best = x;
    return best;
}

double Tensor::max() const {
    if (data.empty()) return 0.0;
    double best = data[0];
    for (double x : data)
        if (x > best) best = x;
    return best;
}

double Tensor::norm() const {
    double total = 0.0;
    for (double x : data) total += x * x;
    return std::sqrt(total);
}

Tensor Tensor::relu() const {
    return map([](double x) { return 0 < x ? x : 0.0; });
}

Tensor Tensor::sigmoid() const {
    // For very negative x the exponential becomes infinite and the quotient 0, so the result stays
    // in [0, 1].
    return map([](double x) { return 1 / (std::exp(-x) + 1); });
}

Tensor Tensor::tanh() const {
    return map([](double x) { return std::tanh(x); });
}

Tensor Tensor::exp() const {
    return map([](double x) { return std::exp(x); });
}

Tensor Tensor::log() const {
    // Zero and negative inputs all give log(1e-12), about -27.6. This is no lower bound, since
    // smaller positive inputs keep their own logarithm.
    return map([](double x) { return std::log(x <= 0 ? 1e-12 : x); });
}

Tensor Tensor::abs() const {
    return map([](double x) { return std::fabs(x); });
}

Tensor Tensor::sqrt() const {
    return map([](double x) { return std::sqrt(x < 0 ? 0.0 : x); });
}

Tensor Tensor::pow(double p) const {
    return map([p](double x) { return std::pow(x, p); });
}

// Normalizes over all the data, not per row. Subtracting the maximum leaves the ratios unchanged
// and makes the largest exponent 0, so exp cannot overflow: [1000, 1001] becomes e^-1 and 1, then
// about 0.269 and 0.731.
Tensor Tensor::softmax() const {
    if (data.empty()) return *this;
    double m = max();
    std::vector<double> e(data.size());
    double s = 0.0;
    for (size_t i = 0; i < data.size(); ++i) {
        e[i] = std::exp(data[i] - m);
        s += e[i];
    }
    if (s == 0) s = 1e-12;
    for (double& x : e) x /= s;
    return Tensor(shape, std::move(e));
}

std::string Tensor::toString() const {
    std::string text = "Tensor(shape=[";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(shape[i]);
    }
    text += "], [";
    size_t shown = std::min<size_t>(8, data.size());
    for (size_t i = 0; i < shown; ++i) {
        if (i) text += ", ";
        appendFixed4(text, data[i]);
    }
    if (data.size() > 8) text += ", ...";
    text += "])";
    return text;
}

} // namespace vesk::stdlib
