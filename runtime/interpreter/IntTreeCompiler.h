#pragma once

namespace vesk {

class BinaryExpr;
class UnaryExpr;

// Turns an integer operation whose operands are names, constants or such operations into an
// IntTreeCache with an evaluation function made for its operator and operand kinds; the same
// for a float operation (the checker's float codes: float operands, or an int and a float),
// whose operands may be int or float operations.
class IntTreeCompiler {
public:
    // Marks `node` with IntOperandsShortcut and its compiled form; false when an operand is not
    // part of an integer tree or the tree would nest too deeply (the node then keeps an empty
    // cache, so it is not looked at again), or the node's operator is not an integer one. The operands must have been evaluated once, so their own
    // shortcuts are in place.
    static bool compile(BinaryExpr& node);
    // Marks a generic `x == null` or `x != null` (the null literal on either side) the same way,
    // when `x` is a name, `x.f` or `x[i]` read in place: its function reads `x` and compares its
    // kind with null, which is all equality with null decides. False otherwise (the node then
    // keeps an empty cache). The operands must have been evaluated once.
    static bool compileNullTest(BinaryExpr& node);
    // The same for unary minus and `not` on a name, a field, an element or a tree.
    static bool compile(UnaryExpr& node);

private:
    class Functions;
};

} // namespace vesk
