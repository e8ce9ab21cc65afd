// Tensor script objects: one instance per tensor, its methods sharing the native tensor.
#include "runtime/native/ObjectBuilder.h"
#include "runtime/native/AccountedPayload.h"
#include "stdlib/numeric/bindings/CombineOrCopy.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Tensor;
using Args = std::vector<Value>;

namespace {

// Builds text such as "[2, 3]" for a two by three tensor and "[]" for one without dimensions. Both
// the shape rules below and the reshape error use it.
std::string shapeOf(const Tensor& t) {
    std::string text = "[";
    for (size_t i = 0; i < t.shape.size(); ++i) text += (i ? ", " : "") + std::to_string(t.shape[i]);
    return text + "]";
}

// Element-wise operands: the same shape, or a one-element tensor spread over the other.
bool elementWise(const Tensor& a, const Tensor& b) { return b.data.size() == 1 || a.shape == b.shape; }

// Matrix products: a vector counts as one row.
bool chained(const Tensor& a, const Tensor& b) {
    // Compares the length of a row on the left with the number of rows on the right: shapes [2, 3]
    // and [3, 4] fit because 3 equals 3. A left vector [4] fits a right matrix [4, 2], while a
    // right vector is a single row and needs an inner size of 1. A left tensor without dimensions
    // has inner size 0, a right one counts as one row.
    uint64_t inner = a.shape.empty() ? 0 : a.shape.size() == 1 ? a.shape[0] : a.shape[1];
    uint64_t rows = b.shape.empty() ? 1 : b.shape.size() == 1 ? 1 : b.shape[0];
    return inner == rows;
}

// dot: two vectors of one length, else the matrix product's rule.
bool dotted(const Tensor& a, const Tensor& b) {
    // Two operands of at most one dimension are compared by element count, because the matrix rule
    // would treat the right vector as one row and refuse [3] with [3].
    if (a.shape.size() <= 1 && b.shape.size() <= 1) return a.data.size() == b.data.size();
    return chained(a, b);
}

// Each rule joins the script-visible method name, the fitting test and the shape printer. The
// tests stay private to this namespace; makeTensor hands the rules to the product methods.
const ShapeRule<Tensor> TENSOR_MATMUL{"Tensor.matmul", chained, shapeOf};
const ShapeRule<Tensor> TENSOR_DOT{"Tensor.dot", dotted, shapeOf};

} // namespace

// Gives callers elsewhere the same test that the script method dot uses, so both accept the same
// pairs of shapes.
void requireDotFit(Interpreter& interp, const Tensor& left, const Tensor& right) {
    requireFit(interp, TENSOR_DOT, left, right);
}

// Gives null for a value that holds no tensor; the arithmetic methods rely on that to fall back to
// a number.
std::shared_ptr<Tensor> getTensorHelper(const Value& value) { return NumericArgs::heldIn<Tensor>(value); }

// Moves the tensor into shared ownership and builds a script object whose methods each capture
// that pointer, so the native data lives as long as any of them does. Operations that yield a
// tensor come back here with their result and produce a separate object.
Value makeTensor(Interpreter& interp, Tensor tensor) {
    // The capacities must be read before std::move below hands the buffers over. Capacity rather
    // than size counts the reserved storage too, at 8 bytes per entry.
    uint64_t bytes = (tensor.data.capacity() + tensor.shape.capacity() + tensor.strides.capacity()) * 8;
    std::shared_ptr<Tensor> t = accountedPayload(interp, std::move(tensor), bytes);
    Interpreter* in = &interp;
    // The fallback applies only when the argument is absent; a given argument goes through
    // toNumber. The fallbacks chosen below are neutral: factor 1, addend 0, exponent 1.
    auto number = [](const Args& args, double fallback) {
        return args.empty() ? fallback : NumericArgs::toNumber(args[0]);
    };
    // add, sub, mul, div: a Tensor argument is tried first, anything else is a number.
    auto arithmetic = [t, in](const char* name, Tensor (Tensor::*withTensor)(const Tensor&) const,
                              Tensor (*withNumber)(const Tensor&, double)) {
        return [t, in, name, withTensor, withNumber](const Args& args) {
            // Without an operand the result is a new object around a copy, so a later set on it
            // leaves this tensor alone.
            if (args.empty()) return makeTensor(*in, *t);
            if (auto other = getTensorHelper(args[0])) {
                // The shapes are checked before the native operation runs. Only the right operand
                // may be the single element: [2, 3] with [1] passes, [1] with [2, 3] does not.
                requireFit(*in, ShapeRule<Tensor>{name, elementWise, shapeOf}, *t, *other);
                return makeTensor(*in, ((*t).*withTensor)(*other));
            }
            // The number forms reuse two native operations: subtracting 3 adds -3, and dividing by
            // 4 scales by 0.25. A zero divisor scales by 1e12, so the reciprocal is not infinite.
            return makeTensor(*in, withNumber(*t, NumericArgs::toNumber(args[0])));
        };
    };
    // Wraps a tensor product with its shape rule; the optional holds its own copy of the rule.
    // Capturing interp by reference is enough here, since this lambda runs only while makeTensor
    // does.
    auto product = [&interp, t](Tensor (Tensor::*op)(const Tensor&) const, const ShapeRule<Tensor>& rule) {
        return combineOrCopy(interp, t, op, &makeTensor, std::optional(rule));
    };
    auto unary = [t, in](Tensor (Tensor::*op)() const) {
        return [t, in, op](const Args&) { return makeTensor(*in, ((*t).*op)()); };
    };
    auto withNumber = [t, in, number](Tensor (Tensor::*op)(double) const, double fallback) {
        return [t, in, op, number, fallback](const Args& args) { return makeTensor(*in, ((*t).*op)(number(args, fallback))); };
    };
    // Reductions return a plain float, so unlike the other wrappers they need no interpreter.
    auto reduce = [t](double (Tensor::*op)() const) {
        return [t, op](const Args&) { return Value::fromFloat(((*t).*op)()); };
    };
    return ObjectBuilder(interp, "Tensor")
        .holder(t, "Tensor")
        .function("shape",
                  [t, in](const Args&) {
                      std::vector<Value> sizes;
                      sizes.reserve(t->shape.size());
                      for (uint64_t size : t->shape) sizes.push_back(Value::fromInt(int64_t(size)));
                      return native::makeArray(*in, std::move(sizes));
                  })
        .function("ndim", [t](const Args&) { return Value::fromInt(int64_t(t->shape.size())); })
        .function("size", [t](const Args&) { return Value::fromInt(int64_t(t->data.size())); })
        .function("get",
                  [t](const Args& args) {
                      // A call without an index reads as 0.0 instead of failing.
                      if (args.empty()) return Value::fromFloat(0.0);
                      return Value::fromFloat(t->get(NumericArgs::sizesOf(args[0])));
                  })
        .function("set",
                  [t](const Args& args) {
                      // Writes into the shared tensor, so every method of this object sees the
                      // change. With fewer than two arguments nothing is written.
                      if (args.size() >= 2) t->set(NumericArgs::sizesOf(args[0]), NumericArgs::toNumber(args[1]));
                      return Value();
                  })
        .function("add", arithmetic("Tensor.add", &Tensor::add, [](const Tensor& a, double x) { return a.addScalar(x); }))
        .function("sub", arithmetic("Tensor.sub", &Tensor::sub, [](const Tensor& a, double x) { return a.addScalar(-x); }))
        .function("mul", arithmetic("Tensor.mul", &Tensor::mul, [](const Tensor& a, double x) { return a.scale(x); }))
        .function("div", arithmetic("Tensor.div", &Tensor::div, [](const Tensor& a, double x) { return a.scale(x == 0 ? 1e12 : 1 / x); }))
        .function("scale", withNumber(&Tensor::scale, 1.0))
        .function("addScalar", withNumber(&Tensor::addScalar, 0.0))
        .function("matmul", product(&Tensor::matmul, TENSOR_MATMUL))
        .function("dot", product(&Tensor::dot, TENSOR_DOT))
        .function("multiplyScalar", withNumber(&Tensor::scale, 1.0))
        .function("transpose", unary(&Tensor::transpose))
        .function("T", unary(&Tensor::transpose))
        .function("reshape",
                  [t, in](const Args& args) {
                      // A shape that is no array is a mistyped argument: the copy, as before.
                      if (args.empty() || !args[0].as<ArrayObject>()) return makeTensor(*in, *t);
                      Tensor::Shape shape = NumericArgs::sizesOf(args[0]);
                      uint64_t count = 1;
                      bool overflow = false;
                      // Overflow is remembered across the whole loop because the wrapped product
                      // could match by accident: 4294967296 times 4294967296 wraps to 0, the
                      // element count of an empty tensor.
                      for (uint64_t size : shape) overflow |= __builtin_mul_overflow(count, size, &count);
                      // Reshaping must keep the element count: 6 elements fit [2, 3], but [4, 2]
                      // needs 8 and is refused. An empty list of sizes leaves the count at 1.
                      if (overflow || count != t->data.size()) {
                          // This tensor carries only a shape, so that shapeOf can print the
                          // requested sizes in the message.
                          Tensor wanted;
                          wanted.shape = shape;
                          native::throwError(*in, "Tensor.reshape: " + std::to_string(t->data.size()) + " elements of shape " +
                                         shapeOf(*t) + " do not fit shape " + shapeOf(wanted));
                      }
                      return makeTensor(*in, t->reshape(shape));
                  })
        .function("flatten", unary(&Tensor::flatten))
        .function("sum", reduce(&Tensor::sum))
        .function("mean", reduce(&Tensor::mean))
        .function("min", reduce(&Tensor::min))
        .function("max", reduce(&Tensor::max))
        .function("norm", reduce(&Tensor::norm))
        .function("relu", unary(&Tensor::relu))
        .function("sigmoid", unary(&Tensor::sigmoid))
        .function("tanh", unary(&Tensor::tanh))
        .function("softmax", unary(&Tensor::softmax))
        .function("exp", unary(&Tensor::exp))
        .function("log", unary(&Tensor::log))
        .function("abs", unary(&Tensor::abs))
        .function("sqrt", unary(&Tensor::sqrt))
        .function("pow", withNumber(&Tensor::pow, 1.0))
        .function("toArray",
[t, in](const Args&) { return NumericArgs::floatArray(*in, t->data); })
        .function("toString", [t, in](const Args&) { return native::makeString(*in, t->toString()); })
        .value();
}

} // namespace vesk
