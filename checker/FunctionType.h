#pragma once

#include <string>

#include "checker/Type.h"

namespace vesk {

class BlockStmt;

// Parameter names, defaults and asynchrony are not part of a function's type; how many
// arguments a call may give is.
class FunctionType : public Type {
public:
    std::shared_ptr<Type> returnType;
    std::vector<std::shared_ptr<Type>> params;
    // The leading parameters a call must give; the ones after them have defaults.
    size_t requiredParams;
    // The last parameter repeats: a call may give it any number of times, also none unless
    // it is required.
    bool variadic = false;
    // Declared by a program (a function, method or lambda): calls give exactly its parameters.
    bool declaredByScript = false;
    std::vector<std::string> paramNames; // of a declaration by a program, for messages
    const BlockStmt* body = nullptr;    // of the one script function declared with this type
    // Of an async function: the type its body returns, which its future gives when awaited.
    // A call gives the future itself (the return type).
    std::shared_ptr<Type> asyncResult;

    FunctionType(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params)
        : Type(TypeKind::Function, {}), returnType(std::move(returnType)), params(std::move(params)),
          requiredParams(this->params.size()) {}

    // A built-in function whose parameters after the first `required` may be left out.
    static std::shared_ptr<Type> withOptional(std::shared_ptr<Type> returnType,
                                              std::vector<std::shared_ptr<Type>> params, size_t required);
    // A built-in function whose last parameter repeats; `required` counts the leading
    // parameters a call must give (the repeated one among them when it must come once).
    static std::shared_ptr<Type> repeating(std::shared_ptr<Type> returnType, std::vector<std::shared_ptr<Type>> params,
                                           size_t required);

    // Whether a call may give `count` arguments.
    bool takes(size_t count) const { return count >= requiredParams && (variadic || count <= params.size()); }
    // The parameter that the argument at `index` is passed to (null past the last).
    const std::shared_ptr<Type>* parameterFor(size_t index) const;

    std::string toString() const override;
    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
