/*
 * Builds and destroys the expression nodes. A constructor moves its children and strings in and
 * passes its own NodeKind to the base; that tag must match the class, because nodeAs() casts on it
 * alone. Fields that the checker or evaluator writes later keep the defaults from the header. The
 * destructor of a node with children hands them to a local TreeTeardown, which goes out of scope
 * before the node's own members are destroyed, so a new child field needs a release() line too.
 */
#include "frontend/ast/Expressions.h"

#include "frontend/ast/Statements.h"
#include "frontend/ast/TreeTeardown.h"

#include <charconv>

namespace vesk {

// The body reads this->text because plain `text` names the parameter, which the initializer list
// has already moved from.
LiteralExpr::LiteralExpr(LiteralKind kind, std::string text, SourceLocation location)
    : Expression(location, NodeKind::LiteralExpr), kind(kind), text(std::move(text)) {
    // Out-of-range values stay 0; the parser reports them.
    const char* first = this->text.data();
    const char* last = first + this->text.size();
    if (kind == Int) {
        int64_t value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        // The whole text must be consumed: for "12x" from_chars yields 12 but stops at the x, so
        // intValue stays 0. 9223372036854775807 is the largest value accepted; one more gives an
        // out-of-range error.
        if (error == std::errc() && end == last) intValue = value;
    } else if (kind == Float) {
        double value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last) floatValue = value;
    }
}
LiteralExpr::~LiteralExpr() = default;

IdentifierExpr::IdentifierExpr(std::string name, SourceLocation location)
    : Expression(location, NodeKind::IdentifierExpr), name(std::move(name)) {}
IdentifierExpr::~IdentifierExpr() = default;

// Both operands are ExprPtr, so passing them in the wrong order still compiles; the caller has to
// keep left and right apart.
BinaryExpr::BinaryExpr(TokenType op, ExprPtr left, ExprPtr right, SourceLocation location)
    : Expression(location, NodeKind::BinaryExpr), op(op), left(std::move(left)), right(std::move(right)) {}
BinaryExpr::~BinaryExpr() {
    TreeTeardown teardown;
    teardown.release(left);
    teardown.release(right);
}

UnaryExpr::UnaryExpr(TokenType op, ExprPtr operand, bool isPrefix, SourceLocation location)
    : Expression(location, NodeKind::UnaryExpr), op(op), operand(std::move(operand)), isPrefix(isPrefix) {}
UnaryExpr::~UnaryExpr() {
    TreeTeardown teardown;
    teardown.release(operand);
}

CallExpr::CallExpr(ExprPtr callee, ExprList arguments, SourceLocation location)
    : Expression(location, NodeKind::CallExpr), callee(std::move(callee)), arguments(std::move(arguments)) {}
// argumentsProvenFor is a plain pointer to a body this node does not own, so it is not released.
CallExpr::~CallExpr() {
    TreeTeardown teardown;
    teardown.release(callee);
    teardown.release(arguments);
}

MemberExpr::MemberExpr(ExprPtr object, std::string member, SourceLocation location)
    : Expression(location, NodeKind::MemberExpr), object(std::move(object)), member(std::move(member)) {}
MemberExpr::~MemberExpr() {
    TreeTeardown teardown;
    teardown.release(object);
}

IndexExpr::IndexExpr(ExprPtr object, ExprPtr index, SourceLocation location)
    : Expression(location, NodeKind::IndexExpr), object(std::move(object)), index(std::move(index)) {}
IndexExpr::~IndexExpr() {
    TreeTeardown teardown;
    teardown.release(object);
    teardown.release(index);
}

NewExpr::NewExpr(std::string className, ExprList arguments, SourceLocation location)
    : Expression(location, NodeKind::NewExpr), className(std::move(className)), arguments(std::move(arguments)) {}
NewExpr::~NewExpr() {
    TreeTeardown teardown;
    teardown.release(arguments);
}

ArrayLiteralExpr::ArrayLiteralExpr(ExprList elements, SourceLocation location)
    : Expression(location, NodeKind::ArrayLiteralExpr), elements(std::move(elements)) {}
ArrayLiteralExpr::~ArrayLiteralExpr() {
    TreeTeardown teardown;
    teardown.release(elements);
}

LambdaExpr::LambdaExpr(std::vector<Parameter> parameters, std::string returnType, std::shared_ptr<BlockStmt> body,
                       SourceLocation location, bool isAsync)
    : Expression(location, NodeKind::LambdaExpr), parameters(std::move(parameters)), returnType(std::move(returnType)),
      body(std::move(body)), isAsync(isAsync) {}
// Expressions.h only forward-declares BlockStmt; the include of Statements.h gives its full type
// here. Parameters hold no child nodes, so the body is all there is to release.
LambdaExpr::~LambdaExpr() {
    TreeTeardown teardown;
    teardown.release(body);
}

AwaitExpr::AwaitExpr(ExprPtr operand, SourceLocation location) : Expression(location, NodeKind::AwaitExpr), operand(std::move(operand)) {}
AwaitExpr::~AwaitExpr() {
    TreeTeardown teardown;
    teardown.release(operand);
}

TupleExpr::TupleExpr(ExprList elements, SourceLocation location)
    : Expression(location, NodeKind::TupleExpr), elements(std::move(elements)) {}
TupleExpr::~TupleExpr() {
    TreeTeardown teardown;
    teardown.release(elements);
}

RangeExpr::RangeExpr(ExprPtr start, ExprPtr end, SourceLocation location)
    : Expression(location, NodeKind::RangeExpr), start(std::move(start)), end(std::move(end)) {}
RangeExpr::~RangeExpr() {
    TreeTeardown teardown;
    teardown.release(start);
    teardown.release(end);
}

} // namespace vesk
