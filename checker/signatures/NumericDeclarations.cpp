/*
 * Gives the type checker the signatures of the random, statistics, tensor, algebra and vector
 * modules and of the classes Tensor, Vector and Matrix. Each function fills a class type with
 * methods, registers it through defineClass, then builds the module object that returns it and
 * passes that to defineModule; random and statistics have no class of their own. Sizes and shapes
 * are not part of the types, so a 2 x 2 and a 3 x 3 matrix are the same to these signatures. All
 * results are stored in the TypeChecker that was passed in.
 */
#include "checker/signatures/NumericDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

namespace vesk {

namespace {

using TypePtr = std::shared_ptr<Type>;

// A class that scripts may name: entered in the named types and defined as a class symbol.
void defineClass(TypeChecker& checker, const std::shared_ptr<ClassType>& type, const std::string& name,
                 const SourceLocation& location) {
    // The type is taken by reference and the caller keeps its handle, which it still needs for the
    // signatures of the module functions. An earlier entry of the same name is replaced.
    checker.namedTypes[name] = type;
    checker.currentScope->define(Symbol(SymbolKind::Class, name, type, location));
}

// Takes the module by value so that callers can move their handle in; that handle is empty
// afterwards, so all members must be added before the call. The name is not entered in namedTypes,
// so this does not make it a type name.
void defineModule(TypeChecker& checker, std::shared_ptr<ClassType> module, const std::string& name,
                  const SourceLocation& location) {
    checker.currentScope->define(Symbol(SymbolKind::Module, name, std::move(module), location));
}

} // namespace

void declareRandomModule(TypeChecker& checker, const SourceLocation& location) {
    auto module = checker.makeClassType("random");
    // nextInt(), nextInt(n) and nextInt(a, b) draw from three ranges.
    module->addMethod("nextInt", FunctionType::withOptional(Type::Int(), {Type::Int(), Type::Int()}, 0));
    module->addMethod("nextFloat", Type::makeFunction(Type::Float(), {}));
    defineModule(checker, std::move(module), "random", location);
}

void declareStatisticsModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& any = Type::Any();
    auto module = checker.makeClassType("statistics");
    // The data argument is any, so an array of Int and an array of Float both fit, and the element
    // type is not constrained by the signature. The two population forms take no flag, unlike
    // variance and stdev below.
    for (const char* name : {"mean", "median", "mode", "variancePopulation", "stdevPopulation", "min", "max", "range"})
        module->addMethod(name, Type::makeFunction(f, {any}));
    // A sample's spread unless told otherwise.
    for (const char* name : {"variance", "stdev", "stddev"})
        module->addMethod(name, FunctionType::withOptional(f, {any, Type::Boolean()}, 1));
    // For quantile and percentile the second argument, a Float, must be given; neither has a
    // default.
    module->addMethod("quantile", Type::makeFunction(f, {any, f}));
    module->addMethod("percentile", Type::makeFunction(f, {any, f}));
    for (const char* name : {"iqr", "skewness", "kurtosis"}) module->addMethod(name, Type::makeFunction(f, {any}));
    module->addMethod("zScore", Type::makeFunction(Type::makeArray(f), {any}));
    for (const char* name : {"covariance", "correlation", "spearmanCorrelation"})
        module->addMethod(name, Type::makeFunction(f, {any, any}));
    // The result is any: no class is declared for it, so the names and types of its parts are not
    // described here.
    module->addMethod("linearRegression", Type::makeFunction(any, {any, any}));
    // The standard normal distribution unless its mean and deviation are given.
    module->addMethod("normalPDF", FunctionType::withOptional(f, {f, f, f}, 1));
    // One required parameter of three means that normalCDF(x), normalCDF(x, mean) and normalCDF(x,
    // mean, deviation) all have an accepted argument count.
    module->addMethod("normalCDF", FunctionType::withOptional(f, {f, f, f}, 1));
    defineModule(checker, std::move(module), "statistics", location);
}

void declareTensorModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& i = Type::Int();
    const TypePtr& any = Type::Any();
    // Made before its methods because most of them return a Tensor, which keeps a chain like
    // t.scale(2.0).relu().sum() typed down to the final Float.
    auto tensor = checker.makeClassType("Tensor");
    tensor->membersKnown = true;
    tensor->addMethod("shape", Type::makeFunction(Type::makeArray(i), {}));
    tensor->addMethod("ndim", Type::makeFunction(i, {}));
    tensor->addMethod("size", Type::makeFunction(i, {}));
    tensor->addMethod("get", Type::makeFunction(f, {any}));
    tensor->addMethod("set", Type::makeFunction(Type::Void(), {any, f}));
    // These four accept any as the other operand, whereas matmul and dot insist on a Tensor.
    for (const char* name : {"add", "sub", "mul", "div"}) tensor->addMethod(name, Type::makeFunction(tensor, {any}));
    tensor->addMethod("scale", Type::makeFunction(tensor, {f}));
    tensor->addMethod("addScalar", Type::makeFunction(tensor, {f}));
    tensor->addMethod("matmul", Type::makeFunction(tensor, {tensor}));
    // The result is a Tensor here and in the module's dot(a, b), unlike the dot of Vector, which
    // gives a Float.
    tensor->addMethod("dot", Type::makeFunction(tensor, {tensor}));
    tensor->addMethod("multiplyScalar", Type::makeFunction(tensor, {f}));
    tensor->addMethod("transpose", Type::makeFunction(tensor, {}));
    tensor->addMethod("T", Type::makeFunction(tensor, {}));
    tensor->addMethod("reshape", Type::makeFunction(tensor, {any}));
    tensor->addMethod("flatten", Type::makeFunction(tensor, {}));
    // These reduce the tensor to one Float. The next loop lists the functions that give a Tensor
    // back, so moving a name between the two lists changes its result type.
    for (const char* name : {"sum", "mean", "min", "max", "norm"}) tensor->addMethod(name, Type::makeFunction(f, {}));
    for (const char* name : {"relu", "sigmoid", "tanh", "softmax", "exp", "log", "abs", "sqrt"})
        tensor->addMethod(name, Type::makeFunction(tensor, {}));
    tensor->addMethod("pow", Type::makeFunction(tensor, {f}));
    // Elements are any, in contrast to toArray of Vector, whose elements are Float.
    tensor->addMethod("toArray", Type::makeFunction(Type::makeArray(any), {}));
    tensor->addMethod("toString", Type::makeFunction(Type::String(), {}));
    defineClass(checker, tensor, "Tensor", location);

    auto module = checker.makeClassType("tensor");
    module->addMethod("create", Type::makeFunction(tensor, {any, any}));
    // A left-out shape is [1], fill 0.0, stop 0.0, step 1.0 and size 1.
    for (const char* name : {"zeros", "ones"}) module->addMethod(name, FunctionType::withOptional(tensor, {any}, 0));
    // Both parameters may be left out: full(), full([2, 3]) and full([2, 3], 1.5) fit. The fill
    // comes second, so it cannot be given without a shape.
    module->addMethod("full", FunctionType::withOptional(tensor, {any, f}, 0));
    for (const char* name : {"rand", "randn"}) module->addMethod(name, FunctionType::withOptional(tensor, {any}, 0));
    // Just the first number is required: arange(3.0) and arange(0.0, 1.0, 0.25) both fit.
    module->addMethod("arange", FunctionType::withOptional(tensor, {f, f, f}, 1));
    module->addMethod("eye", FunctionType::withOptional(tensor, {i}, 0));
    module->addMethod("fromArray", Type::makeFunction(tensor, {any}));
    module->addMethod("dot", Type::makeFunction(tensor, {tensor, tensor}));
    defineModule(checker, std::move(module), "tensor", location);
}

void declareAlgebraModule(TypeChecker& checker, const SourceLocation& location) {
    const TypePtr& f = Type::Float();
    const TypePtr& i = Type::Int();
    const TypePtr& any = Type::Any();

    // Vector comes before Matrix because Matrix.mulVector takes and returns it, and both come
    // before the two module objects.
    auto vector = checker.makeClassType("Vector");
    vector->membersKnown = true;
    // Components are methods, not fields: a script writes v.x(), not v.x.
    for (const char* name : {"x", "y", "z", "w"}) vector->addMethod(name, Type::makeFunction(f, {}));
    vector->addMethod("dim", Type::makeFunction(i, {}));
    vector->addMethod("get", Type::makeFunction(f, {i}));
    vector->addMethod("set", Type::makeFunction(Type::Void(), {i, f}));
    vector->addMethod("add", Type::makeFunction(vector, {vector}));
    vector->addMethod("sub", Type::makeFunction(vector, {vector}));
    vector->addMethod("scale", Type::makeFunction(vector, {f}));
    vector->addMethod("neg", Type::makeFunction(vector, {}));
    // The two products differ in type: dot gives a Float, cross another Vector.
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
    matrix->membersKnown = true;
    matrix->addMethod("rows", Type::makeFunction(i, {}));
    matrix->addMethod("cols", Type::makeFunction(i, {}));
    matrix->addMethod("get", Type::makeFunction(f, {i, i}));
    matrix->addMethod("set", Type::makeFunction(Type::Void(), {i, i, f}));
    // The right-hand side of mul must be a Matrix. Multiplying by a number or a Vector has its own
    // method, scale or mulVector, so each signature can name one exact type.
    for (const char* name : {"add", "sub", "mul"}) matrix->addMethod(name, Type::makeFunction(matrix, {matrix}));
    matrix->addMethod("scale", Type::makeFunction(matrix, {f}));
    matrix->addMethod("mulVector", Type::makeFunction(vector, {vector}));
    matrix->addMethod("transpose", Type::makeFunction(matrix, {}));
    matrix->addMethod("determinant", Type::makeFunction(f, {}));
    matrix->addMethod("inverse", Type::makeFunction(matrix, {}));
    matrix->addMethod("trace", Type::makeFunction(f, {}));
    matrix->addMethod("rank", Type::makeFunction(i, {}));
    // The rows come back as an array of any, so an element read from them is not typed as Float.
    matrix->addMethod("toRows", Type::makeFunction(Type::makeArray(any), {}));
    matrix->addMethod("toString", Type::makeFunction(Type::String(), {}));
    defineClass(checker, matrix, "Matrix", location);

    auto algebra = checker.makeClassType("algebra");
    algebra->addMethod("vector", Type::makeFunction(vector, {any}));
    // matrix(rows) or matrix(rowCount, colCount, fill = 0.0); identity() and zeros() are 1 x 1,
    // and zeros(n) is n x n.
    algebra->addMethod("matrix", FunctionType::withOptional(matrix, {any, i, f}, 1));
    // identity takes one count because its result is square; zeros takes up to two, so zeros(2, 3)
    // fits.
    algebra->addMethod("identity", FunctionType::withOptional(matrix, {i}, 0));
    algebra->addMethod("zeros", FunctionType::withOptional(matrix, {i, i}, 0));
    // Needs a Matrix and then a Vector, in that order, and gives a Vector.
    algebra->addMethod("solve", Type::makeFunction(vector, {matrix, vector}));
    // From here to rank, the functions repeat methods of Matrix with the matrix as the argument:
    // algebra.trace(m) and m.trace() both give Float. Keep the result types of the pairs equal.
    algebra->addMethod("determinant", Type::makeFunction(f, {matrix}));
    algebra->addMethod("transpose", Type::makeFunction(matrix, {matrix}));
    algebra->addMethod("inverse", Type::makeFunction(matrix, {matrix}));
    algebra->addMethod("trace", Type::makeFunction(f, {matrix}));
    algebra->addMethod("rank", Type::makeFunction(i, {matrix}));
    // All four take one Float and return the same Matrix type, whether the rotation is in the
    // plane or in space.
    for (const char* name : {"rotation2D", "rotation3DX", "rotation3DY", "rotation3DZ"})
        algebra->addMethod(name, Type::makeFunction(matrix, {f}));
    defineModule(checker, std::move(algebra), "algebra", location);

    // This is the module named "vector"; the local variable `vector` is the class type registered
    // as "Vector". The capital letter keeps the two symbols apart in the scope.
    auto module = checker.makeClassType("vector");
    module->addMethod("create", Type::makeFunction(vector, {any}));
    // One component when no count is given.
    module->addMethod("zeros", FunctionType::withOptional(vector, {i}, 0));
    module->addMethod("ones", FunctionType::withOptional(vector, {i}, 0));
    // The functions below take both vectors as arguments. Two of them have other names than their
    // method counterparts: distance goes with distanceTo and angle with angleTo.
    module->addMethod("distance", Type::makeFunction(f, {vector, vector}));
    module->addMethod("dot", Type::makeFunction(f, {vector, vector}));
    module->addMethod("cross", Type::makeFunction(vector, {vector, vector}));
    module->addMethod("angle", Type::makeFunction(f, {vector, vector}));
    defineModule(checker, std::move(module), "vector", location);
}

// Declares the same set as declareAlgebraModule: the classes Vector and Matrix and both module
// objects, `algebra` included. A change made there therefore reaches scripts that use either name.
void declareVectorModule(TypeChecker& checker, const SourceLocation& location) {
    declareAlgebraModule(checker, location);
}

} // namespace vesk
