/*
 * Feeds the checker trees and annotations with 40000 links or entries, built node by node so that
 * no parser limit applies. Each test hands its statements to Checking, which wraps them in a
 * Program and checks it, and then looks at the diagnostics and in some cases at the types written
 * to the tree. For the nested inputs, getting to the end without running out of stack is itself
 * part of the result.
 */
#include <gtest/gtest.h>

#include "frontend/ast/ResolvedOp.h"
#include "checker/TypeChecker.h"

namespace vesk {
namespace {

// Trees far longer than the parser lets through: the checker's visit must take no native
// stack per link of an operator, call, member, index or postfix chain, nor per "else if".
constexpr int LENGTH = 40000;

ExprPtr name(const char* text) { return std::make_shared<IdentifierExpr>(text, SourceLocation()); }
ExprPtr one() { return std::make_shared<LiteralExpr>(LiteralExpr::Int, "1", SourceLocation()); }

struct Checking {
    DiagnosticEngine engine;
    // Must follow engine: members are initialised in declaration order, and the checker is built
    // on the engine.
    TypeChecker checker{engine};
    void check(StmtList statements) {
        // The Program is local and gone once check returns. Nodes that a test inspects afterwards
        // survive because the test keeps its own pointer to the outermost one.
        Program program(std::move(statements), SourceLocation());
        checker.check(program);
    }
};

TEST(DeepInput, LongOperatorChainIsTypedWithoutRecursion) {
    ExprPtr sum = one();
    std::vector<BinaryExpr*> links;
    for (int i = 0; i < LENGTH; ++i) {
        // Each link takes the chain so far as its left operand, so the tree leans left. The
        // innermost link has i = 0 and gets Star, the outermost has i = 39999 and gets Plus, which
        // are the two operators checked at the end.
        auto link = std::make_shared<BinaryExpr>(i % 2 ? TokenType::Plus : TokenType::Star, sum, one(), SourceLocation());
        // The raw pointers stay valid because sum owns the outermost link and, through it, the
        // links below.
        links.push_back(link.get());
        sum = link;
    }
    Checking run;
    run.check({std::make_shared<ExprStmt>(sum, SourceLocation())});
    EXPECT_TRUE(run.engine.diagnostics.empty());
    EXPECT_EQ(sum->staticType->toString(), "int");
    EXPECT_EQ(links.front()->resolvedOp, resolvedOpValue(ResolvedOp::IntMul));
    EXPECT_EQ(links.back()->resolvedOp, resolvedOpValue(ResolvedOp::IntAdd));
}

TEST(DeepInput, LongPostfixChainKeepsTheVisitOrder) {
    // s.trim().trim()... with every tenth call a substring from an undefined name: the
    // diagnostics come out innermost first, as a recursive visit would record them.
    ExprPtr chain = std::make_shared<LiteralExpr>(LiteralExpr::String, "x", SourceLocation());
    for (int i = 0; i < LENGTH; ++i) {
        auto member = std::make_shared<MemberExpr>(chain, i % 10 == 0 ? "substring" : "trim", SourceLocation());
        ExprList arguments;
        // Calls with i = 0, 10, 20 and so on bring in one undefined name each, which makes 40000 /
        // 10 = 4000 errors. The name contains i, so a message shows which link it came from.
        if (i % 10 == 0) arguments.push_back(std::make_shared<IdentifierExpr>("u" + std::to_string(i), SourceLocation()));
        chain = std::make_shared<CallExpr>(member, std::move(arguments), SourceLocation());
        // Wrapping at every third step puts unary nodes between the calls, so the visit has to
        // handle the mixed kinds in one chain.
        if (i % 3 == 0) chain = std::make_shared<UnaryExpr>(TokenType::PlusPlus, chain, false, SourceLocation());
    }
    chain = std::make_shared<IndexExpr>(chain, one(), SourceLocation());
    Checking run;
    run.check({std::make_shared<ExprStmt>(chain, SourceLocation())});
    // The engine keeps the first of them and counts the rest.
    const size_t kept = DiagnosticEngine::MAX_ERRORS_PER_FILE;
    EXPECT_EQ(run.engine.errorCount(), static_cast<uint64_t>(LENGTH / 10));
    // The list holds the kept errors and one further entry after them. The error at index n names
    // u followed by n * 10, so index 1 is about u10 and the last kept one about (kept - 1) * 10.
    ASSERT_EQ(run.engine.diagnostics.size(), kept + 1);
    EXPECT_EQ(run.engine.diagnostics.front().message, "undefined variable or symbol 'u0'");
    EXPECT_EQ(run.engine.diagnostics[kept - 1].message,
              "undefined variable or symbol 'u" + std::to_string((kept - 1) * 10) + "'");
    EXPECT_EQ(chain->staticType->toString(), "any");
}

TEST(DeepInput, LongElseIfChain) {
    // The chain is built from its end. This block is the final else, and each step below makes the
    // statement so far the else branch of a new if.
    StmtPtr last = std::make_shared<BlockStmt>(StmtList{std::make_shared<ReturnStmt>(one(), SourceLocation())},
                                               SourceLocation());
    for (int i = 0; i < LENGTH; ++i) {
        auto then = std::make_shared<BlockStmt>(StmtList{std::make_shared<ReturnStmt>(one(), SourceLocation())},
                                                SourceLocation());
        auto condition = std::make_shared<LiteralExpr>(LiteralExpr::Boolean, "true", SourceLocation());
        last = std::make_shared<IfStmt>(condition, then, last, SourceLocation());
    }
    auto body = std::make_shared<BlockStmt>(StmtList{last}, SourceLocation());
    auto function = std::make_shared<FunctionDeclStmt>("f", std::vector<Parameter>{}, "int", body, SourceLocation());
    Checking run;
    run.check({function});
    EXPECT_TRUE(run.engine.diagnostics.empty()); // every path returns: no E0025
}

TEST(DeepInput, LongStatementList) {
    StmtList statements;
    // Siblings instead of nesting: here the length is in the number of statements and of global
    // names they define.
    for (int i = 0; i < LENGTH; ++i)
        statements.push_back(std::make_shared<VarDeclStmt>("v" + std::to_string(i), "int", one(), SourceLocation()));
    Checking run;
    run.check(std::move(statements));
    EXPECT_TRUE(run.engine.diagnostics.empty());
    EXPECT_TRUE(run.checker.getGlobalScope()->lookup("v123"));
}

TEST(DeepInput, DeeplyNestedArrayTypes) {
    std::string annotation = "int";
    for (int i = 0; i < LENGTH; ++i) annotation += "[]";
    Checking run;
    // Declared without a value, so a only supplies a deep type for the two declarations that read
    // it. For b the types agree through all 40000 levels.
    auto declared = std::make_shared<VarDeclStmt>("a", annotation, nullptr, SourceLocation());
    auto read = std::make_shared<VarDeclStmt>("b", annotation, name("a"), SourceLocation());
    auto wrong = std::make_shared<VarDeclStmt>("c", "int[]", name("a"), SourceLocation());
    run.check({declared, read, wrong});
    ASSERT_EQ(run.engine.diagnostics.size(), 1u); // only c: int[][]... is no int[]
    EXPECT_EQ(run.engine.diagnostics[0].code, "E0012");
}

} // namespace
} // namespace vesk
