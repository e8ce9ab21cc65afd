// Tensor script objects: one instance per tensor, its methods sharing the native tensor.
#include "runtime/native/ObjectBuilder.h"
#include "runtime/native/AccountedPayload.h"
#include "stdlib/numeric/bindings/CombineOrCopy.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Tensor;
using Args = std::vector<Value>;

std::shared_ptr<Tensor> getTensorHelper(const Value& value) { return NumericArgs::heldIn<Tensor>(value); }

Value makeTensor(Interpreter& interp, Tensor tensor) {
    uint64_t bytes = (tensor.data.capacity() + tensor.shape.capacity() + tensor.strides.capacity()) * 8;
    std::shared_ptr<Tensor> t = accountedPayload(interp, std::move(tensor), bytes);
    Interpreter* in = &interp;
    auto number = [](const Args& args, double fallback) {
        return args.empty() ? fallback : NumericArgs::toNumber(args[0]);
    };
    // add, sub, mul, div: a Tensor argument is tried first, anything else is a number.
    auto arithmetic = [t, in](Tensor (Tensor::*withTensor)(const Tensor&) const, Tensor (*withNumber)(const Tensor&, double)) {
        return [t, in, withTensor, withNumber](const Args& args) {
            if (args.empty()) return makeTensor(*in, *t);
            if (auto other = getTensorHelper(args[0])) return makeTensor(*in, ((*t).*withTensor)(*other));
            return makeTensor(*in, withNumber(*t, NumericArgs::toNumber(args[0])));
        };
    };
    auto product = [&interp, t](Tensor (Tensor::*op)(const Tensor&) const) {
        return combineOrCopy(interp, t, op, &makeTensor);
    };
    auto unary = [t, in](Tensor (Tensor::*op)() const) {
        return [t, in, op](const Args&) { return makeTensor(*in, ((*t).*op)()); };
    };
    auto withNumber = [t, in, number](Tensor (Tensor::*op)(double) const, double fallback) {
        return [t, in, op, number, fallback](const Args& args) { return makeTensor(*in, ((*t).*op)(number(args, fallback))); };
    };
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
                      return in->makeArray(std::move(sizes));
                  })
        .function("ndim", [t](const Args&) { return Value::fromInt(int64_t(t->shape.size())); })
        .function("size", [t](const Args&) { return Value::fromInt(int64_t(t->data.size())); })
        .function("get",
                  [t](const Args& args) {
                      if (args.empty()) return Value::fromFloat(0.0);
                      return Value::fromFloat(t->get(NumericArgs::sizesOf(args[0])));
                  })
        .function("set",
                  [t](const Args& args) {
                      if (args.size() >= 2) t->set(NumericArgs::sizesOf(args[0]), NumericArgs::toNumber(args[1]));
                      return Value();
                  })
        .function("add", arithmetic(&Tensor::add, [](const Tensor& a, double x) { return a.addScalar(x); }))
        .function("sub", arithmetic(&Tensor::sub, [](const Tensor& a, double x) { return a.addScalar(-x); }))
        .function("mul", arithmetic(&Tensor::mul, [](const Tensor& a, double x) { return a.scale(x); }))
        .function("div", arithmetic(&Tensor::div, [](const Tensor& a, double x) { return a.scale(x == 0 ? 1e12 : 1 / x); }))
        .function("scale", withNumber(&Tensor::scale, 1.0))
        .function("addScalar", withNumber(&Tensor::addScalar, 0.0))
        .function("matmul", product(&Tensor::matmul))
        .function("dot", product(&Tensor::dot))
        .function("multiplyScalar", withNumber(&Tensor::scale, 1.0))
        .function("transpose", unary(&Tensor::transpose))
        .function("T", unary(&Tensor::transpose))
        .function("reshape",
                  [t, in](const Args& args) {
                      return makeTensor(*in, args.empty() ? *t : t->reshape(NumericArgs::sizesOf(args[0])));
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
        .function("toString", [t, in](const Args&) { return in->makeString(t->toString()); })
        .value();
}

} // namespace vesk
