#include "checker/signatures/NumericDeclarations.h"

#include "checker/TypeChecker.h"

namespace vesk {

namespace {

using TypePtr = std::shared_ptr<Type>;

// A class that scripts may name: entered in the named types and defined as a class symbol.
void defineClass(TypeChecker& checker, const std::shared_ptr<ClassType>& type, const std::string& name,
                 const SourceLocation& location) {
    checker.namedTypes[name] = type;
    checker.currentScope->define(Symbol(SymbolKind::Class, name, type, location));
}

void defineModule(TypeChecker& checker, std::shared_ptr<ClassType> module, const std::string& name,
                  const SourceLocation& location) {
    checker.currentScope->define(Symbol(SymbolKind::Module, name, std::move(module), location));
}

} // namespace

void declareRandomModule(TypeChecker& checker, const SourceLocation& location) {
    auto module = checker.makeClassType("random");
    module->addMethod("nextInt", Type::makeFunction(Type::Int(), {Type::Int(), Type::Int()}));
    module->addMethod("nextFloat", Type::makeFunction(Type::Float(), {}));
    defineModule(checker, std::move(module), "random", location);
}

void declareStatisticsModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& any = Type::Any();
    auto module = checker.makeClassType("statistics");
    for (const char* name : {"mean", "median", "mode", "variance", "stdev", "stddev", "variancePopulation",
                             "stdevPopulation", "min", "max", "range"})
        module->addMethod(name, Type::makeFunction(f, {any}));
    module->addMethod("quantile", Type::makeFunction(f, {any, f}));
    module->addMethod("percentile", Type::makeFunction(f, {any, f}));
    for (const char* name : {"iqr", "skewness", "kurtosis"}) module->addMethod(name, Type::makeFunction(f, {any}));
    module->addMethod("zScore", Type::makeFunction(Type::makeArray(f), {any}));
    for (const char* name : {"covariance", "correlation", "spearmanCorrelation"})
        module->addMethod(name, Type::makeFunction(f, {any, any}));
    module->addMethod("linearRegression", Type::makeFunction(any, {any, any}));
    module->addMethod("normalPDF", Type::makeFunction(f, {f, f, f}));
    module->addMethod("normalCDF", Type::makeFunction(f, {f, f, f}));
    defineModule(checker, std::move(module), "statistics", location);
}

void declareTensorModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& i = Type::Int();
    const TypePtr& any = Type::Any();
    auto tensor = checker.makeClassType("Tensor");
    tensor->addMethod("shape", Type::makeFunction(Type::makeArray(i), {}));
    tensor->addMethod("ndim", Type::makeFunction(i, {}));
    tensor->addMethod("size", Type::makeFunction(i, {}));
    tensor->addMethod("get", Type::makeFunction(f, {any}));
    tensor->addMethod("set", Type::makeFunction(Type::Void(), {any, f}));
    for (const char* name : {"add", "sub", "mul", "div"}) tensor->addMethod(name, Type::makeFunction(tensor, {any}));
    tensor->addMethod("scale", Type::makeFunction(tensor, {f}));
    tensor->addMethod("addScalar", Type::makeFunction(tensor, {f}));
    tensor->addMethod("matmul", Type::makeFunction(tensor, {tensor}));
    tensor->addMethod("dot", Type::makeFunction(tensor, {tensor}));
    tensor->addMethod("multiplyScalar", Type::makeFunction(tensor, {f}));
    tensor->addMethod("transpose", Type::makeFunction(tensor, {}));
    tensor->addMethod("T", Type::makeFunction(tensor, {}));
    tensor->addMethod("reshape", Type::makeFunction(tensor, {any}));
    tensor->addMethod("flatten", Type::makeFunction(tensor, {}));
    for (const char* name : {"sum", "mean", "min", "max", "norm"}) tensor->addMethod(name, Type::makeFunction(f, {}));
    for (const char* name : {"relu", "sigmoid", "tanh", "softmax", "exp", "log", "abs", "sqrt"})
        tensor->addMethod(name, Type::makeFunction(tensor, {}));
    tensor->addMethod("pow", Type::makeFunction(tensor, {f}));
    tensor->addMethod("toArray", Type::makeFunction(Type::makeArray(any), {}));
    tensor->addMethod("toString", Type::makeFunction(Type::String(), {}));
    defineClass(checker, tensor, "Tensor", location);

    auto module = checker.makeClassType("tensor");
    module->addMethod("create", Type::makeFunction(tensor, {any, any}));
    for (const char* name : {"zeros", "ones"}) module->addMethod(name, Type::makeFunction(tensor, {any}));
    module->addMethod("full", Type::makeFunction(tensor, {any, f}));
    for (const char* name : {"rand", "randn"}) module->addMethod(name, Type::makeFunction(tensor, {any}));
    module->addMethod("arange", Type::makeFunction(tensor, {f, f}));
    module->addMethod("eye", Type::makeFunction(tensor, {i}));
    module->addMethod("fromArray", Type::makeFunction(tensor, {any}));
    module->addMethod("dot", Type::makeFunction(tensor, {tensor, tensor}));
    defineModule(checker, std::move(module), "tensor", location);
}

void declareAlgebraModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& i = Type::Int();
    const TypePtr& any = Type::Any();

    auto vector = checker.makeClassType("Vector");
    for (const char* name : {"x", "y", "z", "w"}) vector->addMethod(name, Type::makeFunction(f, {}));
    vector->addMethod("dim", Type::makeFunction(i, {}));
    vector->addMethod("get", Type::makeFunction(f, {i}));
    vector->addMethod("set", Type::makeFunction(Type::Void(), {i, f}));
    vector->addMethod("add", Type::makeFunction(vector, {vector}));
    vector->addMethod("sub", Type::makeFunction(vector, {vector}));
    vector->addMethod("scale", Type::makeFunction(vector, {f}));
    vector->addMethod("neg", Type::makeFunction(vector, {}));
    vector->addMethod("dot", Type::makeFunction(f, {vector}));
    vector->addMethod("cross", Type::makeFunction(vector, {vector}));
    for (const char* name : {"norm", "normSq", "length"}) vector->addMethod(name, Type::makeFunction(f, {}));
    vector->addMethod("normalize", Type::makeFunction(vector, {}));
    vector->addMethod("distanceTo", Type::makeFunction(f, {vector}));
    vector->addMethod("angleTo", Type::makeFunction(f, {vector}));
    vector->addMethod("projectOn", Type::makeFunction(vector, {vector}));
    vector->addMethod("reflect", Type::makeFunction(vector, {vector}));
    vector->addMethod("toArray", Type::makeFunction(Type::makeArray(f), {}));
    vector->addMethod("toString", Type::makeFunction(Type::String(), {}));
    defineClass(checker, vector, "Vector", location);

    auto matrix = checker.makeClassType("Matrix");
    matrix->addMethod("rows", Type::makeFunction(i, {}));
    matrix->addMethod("cols", Type::makeFunction(i, {}));
    matrix->addMethod("get", Type::makeFunction(f, {i, i}));
    matrix->addMethod("set", Type::makeFunction(Type::Void(), {i, i, f}));
    for (const char* name : {"add", "sub", "mul"}) matrix->addMethod(name, Type::makeFunction(matrix, {matrix}));
    matrix->addMethod("scale", Type::makeFunction(matrix, {f}));
    matrix->addMethod("mulVector", Type::makeFunction(vector, {vector}));
    matrix->addMethod("transpose", Type::makeFunction(matrix, {}));
    matrix->addMethod("determinant", Type::makeFunction(f, {}));
    matrix->addMethod("inverse", Type::makeFunction(matrix, {}));
    matrix->addMethod("trace", Type::makeFunction(f, {}));
    matrix->addMethod("rank", Type::makeFunction(i, {}));
    matrix->addMethod("toRows", Type::makeFunction(Type::makeArray(any), {}));
    matrix->addMethod("toString", Type::makeFunction(Type::String(), {}));
    defineClass(checker, matrix, "Matrix", location);

    auto algebra = checker.makeClassType("algebra");
    algebra->addMethod("vector", Type::makeFunction(vector, {any}));
    algebra->addMethod("matrix", Type::makeFunction(matrix, {any}));
    algebra->addMethod("identity", Type::makeFunction(matrix, {i}));
    algebra->addMethod("zeros", Type::makeFunction(matrix, {i, i}));
    algebra->addMethod("solve", Type::makeFunction(vector, {matrix, vector}));
    algebra->addMethod("determinant", Type::makeFunction(f, {matrix}));
    algebra->addMethod("transpose", Type::makeFunction(matrix, {matrix}));
    algebra->addMethod("inverse", Type::makeFunction(matrix, {matrix}));
    algebra->addMethod("trace", Type::makeFunction(f, {matrix}));
    algebra->addMethod("rank", Type::makeFunction(i, {matrix}));
    for (const char* name : {"rotation2D", "rotation3DX", "rotation3DY", "rotation3DZ"})
        algebra->addMethod(name, Type::makeFunction(matrix, {f}));
    defineModule(checker, std::move(algebra), "algebra", location);

    auto module = checker.makeClassType("vector");
    module->addMethod("create", Type::makeFunction(vector, {any}));
    module->addMethod("zeros", Type::makeFunction(vector, {i}));
    module->addMethod("ones", Type::makeFunction(vector, {i}));
    module->addMethod("distance", Type::makeFunction(f, {vector, vector}));
    module->addMethod("dot", Type::makeFunction(f, {vector, vector}));
    module->addMethod("cross", Type::makeFunction(vector, {vector, vector}));
    module->addMethod("angle", Type::makeFunction(f, {vector, vector}));
    defineModule(checker, std::move(module), "vector", location);
}

void declareVectorModule(TypeChecker& checker, const SourceLocation& location) {
    declareAlgebraModule(checker, location);
}

} // namespace vesk
