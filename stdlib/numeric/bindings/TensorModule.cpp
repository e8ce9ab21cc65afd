// The tensor module: the constructors of Tensor objects.
#include "runtime/native/ObjectBuilder.h"
#include "stdlib/numeric/bindings/NumericArgs.h"
#include "stdlib/numeric/bindings/NumericModules.h"
#include "stdlib/numeric/bindings/NumericObjects.h"

namespace vesk {

using stdlib::Tensor;
using Args = std::vector<Value>;

namespace {

// The shape of argument 0, or [1] when there is none.
Tensor::Shape shapeArg(const Args& args) {
    // The default covers only a missing argument. A value that is no array gives an empty shape,
    // so a bare 3 does not mean [3]; a script has to pass the array.
    return args.empty() ? Tensor::Shape{1} : NumericArgs::sizesOf(args[0]);
}

// One level: shape [n]. Two levels (the first element an array): shape [rows, first row's
// length] with every array row concatenated; the constructor pads or keeps the rest.
Tensor fromNested(const Value& value) {
    auto* outer = value.as<ArrayObject>();
    // A value that is no array is not an error; it becomes a tensor created from an empty shape
    // and no data.
    if (!outer) return Tensor::create({}, {});
    const auto& rows = outer->elements;
    // The first element alone decides the form. [1, [2, 3]] therefore takes the one-level path,
    // where the inner array reads as 0.0: shape [2] with data 1, 0.
    if (!rows.empty() && rows[0].as<ArrayObject>()) {
        std::vector<double> data;
        for (const Value& row : rows) {
            // A row that is no array contributes no values, yet it still counts in the number of
            // rows.
            std::vector<double> values = NumericArgs::doublesOf(row);
            data.insert(data.end(), values.begin(), values.end());
        }
        // The first row is known to exist and to be an array from the test above. [[1, 2], [3, 4]]
        // gives shape [2, 2] with data 1, 2, 3, 4, while [[1, 2, 3], [4]] gives shape [2, 3] with
        // only four values.
        uint64_t cols = rows[0].as<ArrayObject>()->elements.size();
        return Tensor::create({uint64_t(rows.size()), cols}, std::move(data));
    }
    // An empty array also ends up here and gives shape [0] with no data.
    return Tensor::create({uint64_t(rows.size())}, NumericArgs::doublesOf(value));
}

} // namespace

void initTensorModule(Interpreter& interp) {
    // Captured by the functions below, which run long after this call, so the interpreter must
    // outlive them.
    Interpreter* in = &interp;
    ObjectBuilder(interp, "tensor")
        .function("create",
                  [in](const Args& args) {
                      // Shape and data are both required; with a shape alone the result is a
                      // default tensor, not one filled with zeros.
                      if (args.size() < 2) return makeTensor(*in, Tensor());
                      return makeTensor(*in, Tensor::create(NumericArgs::sizesOf(args[0]), NumericArgs::doubles(args, 1)));
                  })
        .function("zeros", [in](const Args& args) { return makeTensor(*in, Tensor::zeros(shapeArg(args))); })
        .function("ones", [in](const Args& args) { return makeTensor(*in, Tensor::ones(shapeArg(args))); })
        .function("full",
                  [in](const Args& args) {
                      // A missing or non-number value fills with 0.0, so a call without arguments
                      // makes a tensor of shape [1] holding 0.0.
                      double value = args.size() >= 2 ? NumericArgs::toNumber(args[1]) : 0.0;
                      return makeTensor(*in, Tensor::full(shapeArg(args), value));
                  })
        .function("rand", [in](const Args& args) { return makeTensor(*in, Tensor::rand(shapeArg(args))); })
        .function("randn", [in](const Args& args) { return makeTensor(*in, Tensor::randn(shapeArg(args))); })
        .function("arange",
                  [in](const Args& args) {
                      if (args.empty()) return makeTensor(*in, Tensor());
                      double start = NumericArgs::toNumber(args[0]);
                      double stop = args.size() >= 2 ? NumericArgs::toNumber(args[1]) : 0.0;
                      // The step defaults to 1.0 only when it is absent: 2 and 5 call arange(2, 5,
                      // 1), while a non-number step reads as 0.0.
                      double step = args.size() >= 3 ? NumericArgs::toNumber(args[2]) : 1.0;
                      return makeTensor(*in, Tensor::arange(start, stop, step));
                  })
        .function("eye", [in](const Args& args) { return makeTensor(*in, Tensor::eye(NumericArgs::count(args, 0, 1))); })
        .function("fromArray",
                  [in](const Args& args) { return makeTensor(*in, args.empty() ? Tensor() : fromNested(args[0])); })
        .function("dot",
                  [in](const Args& args) {
                      // The argument count is tested for both operands, so a call with one
                      // argument leaves both null and gives a default tensor.
                      auto a = args.size() >= 2 ? getTensorHelper(args[0]) : nullptr;
                      auto b = args.size() >= 2 ? getTensorHelper(args[1]) : nullptr;
                      // Shapes are checked before the product, so a mismatch surfaces as a script
                      // error. An operand that is no Tensor skips the check and raises nothing.
                      if (a && b) requireDotFit(*in, *a, *b);
                      return makeTensor(*in, a && b ? a->dot(*b) : Tensor());
                  })
        .publish();
}

} // namespace vesk
