#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vesk {

class AssignStmt;
class ExprStmt;
class BinaryExpr;
class Expression;
struct IntTreeCache;
class VarDeclStmt;
class IndexExpr;
class UnaryExpr;
struct AssignCache;
struct VarDeclCache;
struct ElementCache;

// Turns an integer operation whose operands are names, constants or such operations into an
// IntTreeCache with an evaluation function made for its operator and operand kinds; the same
// for a float operation (the checker's float codes: float operands, or an int and a float),
// whose operands may be int or float operations, and for an operation the checker left
// generic (`&&`, `||`, and any operator on operands of unknown kinds), whose operands may be
// trees of any kind.
class IntTreeCompiler {
public:
    // Marks `node` with IntOperandsShortcut and its compiled form; false when an operand is not
    // part of a tree or the tree would nest too deeply (the node then keeps an empty cache, so
    // it is not looked at again), or the node's operator is none of those. A generic operation
    // gives exactly what the plain evaluator gives: two ints under an operator that cannot fail
    // take it at once, anything else the generic path; `x == null` and `x != null` of a name,
    // `x.f` or `x[i]` compare the kind of `x` with null, which is all equality with null
    // decides. A comparison of a string with a plain string literal compares the texts at once
    // (see compileTextComparison). The operands must have been evaluated once, so their own
    // shortcuts are in place.
    static bool compile(BinaryExpr& node);
    // The same for unary minus and `not` on a name, a field, an element or a tree.
    static bool compile(UnaryExpr& node);
    // Chooses the store function of `x[i] = v` or `x[i] op= v` (two numbers combined at once,
    // anything else by Interpreter::storeCompoundElement) with `x` a name or an element read in place
    // (`x[j][i] = v`) and `i` read without running
    // anything (`cache` is its AssignCache): `i` is read as its operand kind reads it, and `v`
    // too when it is a name, constant, field, element or tree; any other `v` is evaluated.
    static void compile(AssignStmt& node, AssignCache& cache);
    // Marks `name = v` (`cache` its AssignCache, the target a name) with NameStoreShortcut and
    // its store function when `v` is read in place or is a compiled tree; false, the node left
    // as it was, otherwise. `v` must have been evaluated once.
    static bool compileNameStore(AssignStmt& node, AssignCache& cache);
    // The same for `name op= v`: the store function made for the operator and the kind of `v`
    // combines two numbers itself and leaves anything else to Interpreter::compoundStore.
    static bool compileCompoundName(AssignStmt& node, AssignCache& cache);
    // The same for `let name = v`: LetStoreShortcut and the cache's `run`.
    static bool compile(VarDeclStmt& node, VarDeclCache& cache);
    // Marks the statement `x.push(v)` with PushStatementShortcut and its PushCache when its
    // call has taken the member call's shortcut, `x` is a name, `v` is read in place allocating
    // nothing (a name, a constant, a field, an element or a tree without calls) and the call's
    // null result needs no check; otherwise gives it an empty cache, so it is not asked again.
    static void compilePush(ExprStmt& node);
    // Marks the element read `x[i]` with ElementShortcut and its ElementCache: `x` a name, an
    // element read or a field read in place, `i` read without running anything (readsOnly).
    static void compile(IndexExpr& node);
    // A call evaluated once (its CallCache in place) as a leaf of trees and a guard's condition:
    // evaluating the leaf makes the call as evaluate makes it, and gives nothing while a signal
    // is pending. Null for any other node. Trees take it under operators only (see callsOut).
    static const IntTreeCache* callLeaf(const Expression& call);

private:
    class Functions;
    // Gives the call leaf of `x.length()` (or an array's `x.size()`) with `x` read in place a
    // function that takes an array's or a string's length at once; other calls keep the call.
    static void lengthInPlace(const class CallExpr& call, IntTreeCache& leaf);
    // Marks an element read in place whose index tree is a name plus or minus an int constant.
    static void offsetIndex(ElementCache& cache);
    // A generic `x == null` or `x != null` (the null literal on either side) when `x` is read in
    // place; false, the node left as it was, otherwise.
    static bool compileNullTest(BinaryExpr& node);
    // A compiled text comparison `made` whose left operand is the leaf of `s.substring(i, 1)`,
    // made to compare that byte where it lies against `other` (0: the literal on the right,
    // 1: the literal on the left, 2: a name on the right), falling back on `made`'s function.
    static std::unique_ptr<IntTreeCache> fuseByte(std::unique_ptr<IntTreeCache> made, size_t other);
    // A generic comparison of a plain string literal with another operand: a tree comparing the
    // operand's text with the literal's when the operand is read in place or a tree, else
    // TextPairShortcut (true) with a function that evaluates the operand first; false when no
    // side is such a literal.
    static bool compileTextComparison(BinaryExpr& node);
    // `typeof(x) == "text"` or `!=` (the literal `text` on the left when `literalLeft`), with
    // `x` read in place or a tree that calls nothing: a tree whose function
    // tells the answer from the kind of `x` while the name `typeof` holds the built-in one;
    // false, the node left as it was, for anything else.
    static bool compileTypeTest(BinaryExpr& node, const std::string& text, bool literalLeft);
};

} // namespace vesk
