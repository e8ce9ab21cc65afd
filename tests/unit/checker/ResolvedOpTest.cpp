/*
 * Checks what the type checker leaves on a binary expression: its static type and the one-byte
 * operation code. checkBinary wraps two declared identifiers in a one-statement program, runs a
 * fresh checker over it and returns both results as an Outcome. The table test sends its rows
 * through that helper. The last test builds its own program instead, because it needs literal
 * divisors and reads the diagnostics as well.
 */
#include <gtest/gtest.h>

#include "frontend/ast/ResolvedOp.h"
#include "checker/TypeChecker.h"

namespace vesk {
namespace {

// Builds `a OP b` with a and b declared in the global scope with the given types, checks it
// and reads back the static type and the operation code. The parser's 0 is preset to 99 in
// the "untouched" rows, to show the checker leaves the byte alone there.
struct OpCase {
    TokenType op;
    TypePtr left;
    TypePtr right;
    // Expected static type in its printed form, so a row compares text and not type objects.
    const char* type;
    uint8_t code; // 0: must be left as it was
};

// Plain copies of what the checker wrote, since the expression tree is local to checkBinary and
// gone once it returns.
struct Outcome {
    std::string type;
    uint8_t code;
};

// Each call has its own engine and checker, so a and b can be defined again with other types and
// no diagnostic carries over from an earlier row.
Outcome checkBinary(const OpCase& c, uint8_t preset) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    // The program holds no declarations, so both names must be in the scope before check runs;
    // otherwise the identifiers would have no declared type to resolve to.
    checker.currentScope->define(Symbol(SymbolKind::Variable, "a", c.left, {}));
    checker.currentScope->define(Symbol(SymbolKind::Variable, "b", c.right, {}));
    auto expr = std::make_shared<BinaryExpr>(c.op, std::make_shared<IdentifierExpr>("a", SourceLocation()),
                                             std::make_shared<IdentifierExpr>("b", SourceLocation()), SourceLocation());
    expr->resolvedOp = preset;
    Program program({std::make_shared<ExprStmt>(expr, SourceLocation())}, SourceLocation());
    checker.check(program);
    // Odd pairs such as string minus int must also pass without a diagnostic, so a row that starts
    // to report something fails here even if its type and code still match.
    EXPECT_TRUE(engine.diagnostics.empty());
    return {expr->staticType ? expr->staticType->toString() : "<none>", expr->resolvedOp};
}

const char* opText(TokenType op) { return tokenTypeSpelling(op).data(); }

// Every row is one operator with the types of a and b. For example {Slash, F, I, "float", 15}
// checks a float divided by an int: the type must print as float and the byte must go from 0 to
// 15. A new code needs its own row here, and so does an operand pair that must stay without one.
TEST(ResolvedOp, EveryCodeAndEveryUntouchedCase) {
    const auto I = Type::Int(), F = Type::Float(), S = Type::String(), B = Type::Boolean(), A = Type::Any();
    const auto E = Type::Error(), C = Type::makeClass("Point"), L = Type::makeArray(Type::Int());
    using T = TokenType;
    const std::vector<OpCase> cases = {
        // The twenty codes.
        {T::Plus, I, I, "int", 1},
        {T::Minus, I, I, "int", 2},
        {T::Star, I, I, "int", 3},
        {T::Slash, I, I, "int", 4},
        {T::Percent, I, I, "int", 5},
        {T::Less, I, I, "Boolean", 6},
        {T::LessEqual, I, I, "Boolean", 7},
        {T::Greater, I, I, "Boolean", 8},
        {T::GreaterEqual, I, I, "Boolean", 9},
        {T::EqualEqual, I, I, "Boolean", 10},
        {T::NotEqual, I, I, "Boolean", 11},
        {T::Plus, F, F, "float", 12},
        {T::Minus, F, F, "float", 13},
        {T::Star, F, F, "float", 14},
        {T::Slash, F, F, "float", 15},
        {T::Less, F, F, "Boolean", 16},
        {T::LessEqual, F, F, "Boolean", 17},
        {T::Greater, F, F, "Boolean", 18},
        {T::GreaterEqual, F, F, "Boolean", 19},
        {T::Plus, S, S, "string", 20},
        {T::Plus, S, I, "string", 20},
        {T::Plus, I, S, "string", 20},
        {T::Plus, A, S, "string", 20},
        {T::Plus, S, C, "string", 20},
        // Mixed int and float: the float code (the int operand is converted).
        {T::Plus, I, F, "float", 12},
        {T::Minus, F, I, "float", 13},
        {T::Star, I, F, "float", 14},
        {T::Slash, F, I, "float", 15},
        {T::Less, I, F, "Boolean", 16},
        {T::GreaterEqual, F, I, "Boolean", 19},
        // No float code for %, == and !=; a float operand makes % a float remainder.
        {T::Percent, F, F, "float", 0},
        {T::Percent, I, F, "float", 0},
        {T::EqualEqual, F, F, "Boolean", 0},
        {T::NotEqual, F, F, "Boolean", 0},
        {T::EqualEqual, S, S, "Boolean", 0},
        // Logical operators never get a code.
        {T::AndAnd, B, B, "Boolean", 0},
        {T::OrOr, I, I, "Boolean", 0},
        // An any operand: the result is any and no code (string "+" aside, above).
        {T::Plus, A, I, "any", 0},
        {T::Minus, I, A, "any", 0},
        {T::Star, A, A, "any", 0},
        {T::Slash, F, A, "any", 0},
        {T::Percent, A, I, "int", 0},
        {T::Less, A, I, "Boolean", 0},
        // Other operand kinds fall to int without a code.
        {T::Minus, S, I, "int", 0},
        {T::Plus, B, B, "int", 0},
        {T::Star, C, I, "int", 0},
        {T::Plus, L, I, "int", 0},
        {T::Plus, E, I, "int", 0},
    };
    for (const auto& c : cases) {
        // All rows share one loop, so this label is what tells a failing row apart.
        std::string what = c.left->toString() + " " + opText(c.op) + " " + c.right->toString();
        Outcome fresh = checkBinary(c, 0);
        EXPECT_EQ(fresh.type, c.type) << what;
        EXPECT_EQ(fresh.code, c.code) << what;
        // After a preset of 0, a byte that was left alone and one that was written as 0 look the
        // same. Starting again from 99 separates them: a checker that stored 0 would be caught
        // here.
        if (c.code == 0) {
            EXPECT_EQ(checkBinary(c, 99).code, 99) << what << " (byte left as it was)";
        }
    }
}

// One checker sees x / 0, x % 0 and x / 0.0 with x an int. The two int zeros are reported in
// statement order, the float zero is not, and a report does not stop the work on the expression or
// on the statements after it.
TEST(ResolvedOp, ZeroDivisorIsReportedAndTypingGoesOn) {
    DiagnosticEngine engine;
    TypeChecker checker(engine);
    checker.currentScope->define(Symbol(SymbolKind::Variable, "x", Type::Int(), {}));
    // The zero literal gets a real position while the other nodes keep the default one, so finding
    // column 5 in the diagnostic shows that it points at the divisor.
    SourceLocation zeroAt(FilePath("t.vesk"), 1, 5, 4, 1);
    auto division = std::make_shared<BinaryExpr>(TokenType::Slash, std::make_shared<IdentifierExpr>("x", SourceLocation()),
                                                 std::make_shared<LiteralExpr>(LiteralExpr::Int, "0", zeroAt),
                                                 SourceLocation());
    auto modulo = std::make_shared<BinaryExpr>(TokenType::Percent, std::make_shared<IdentifierExpr>("x", SourceLocation()),
                                               std::make_shared<LiteralExpr>(LiteralExpr::Int, "0", zeroAt),
                                               SourceLocation());
    auto floatZero = std::make_shared<BinaryExpr>(TokenType::Slash, std::make_shared<IdentifierExpr>("x", SourceLocation()),
                                                  std::make_shared<LiteralExpr>(LiteralExpr::Float, "0.0", zeroAt),
                                                  SourceLocation());
    // The program shares its nodes with the local pointers, so what the checker writes on them can
    // be read here afterwards.
    Program program({std::make_shared<ExprStmt>(division, SourceLocation()),
                     std::make_shared<ExprStmt>(modulo, SourceLocation()),
                     std::make_shared<ExprStmt>(floatZero, SourceLocation())},
                    SourceLocation());
    checker.check(program);
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_EQ(engine.diagnostics.size(), 2u);
    EXPECT_EQ(engine.diagnostics[0].message, "division by zero");
    EXPECT_EQ(engine.diagnostics[0].location.column, 5u);
    EXPECT_EQ(engine.diagnostics[1].message, "modulo by zero");
    // The named codes stand here where the table has bare numbers: 4 for int / int and 5 for int %
    // int.
    EXPECT_EQ(division->resolvedOp, resolvedOpValue(ResolvedOp::IntDiv));
    EXPECT_EQ(modulo->resolvedOp, resolvedOpValue(ResolvedOp::IntMod));
    // An int divided by a float literal is a mixed division, so the result is float although x is
    // an int.
    EXPECT_EQ(floatZero->staticType->toString(), "float");
}

} // namespace
} // namespace vesk
