/*
 * Checks the syntax tree classes directly, without lexer or parser. One test builds a node of each
 * listed class and sends two visitors to it through the base pointer: FullRecorder must note the
 * node's own class name, while Recorder must note nothing for the classes it has no overload for.
 * The other test builds nodes by hand and checks that the fields meant for later results start out
 * null, zero or false.
 */
#include "frontend/ast/AST.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

// Names the overload that accept() reached.
class Recorder : public ASTVisitor {
public:
    // Starts empty and changes only when one of the overloads below runs. An empty value after
    // accept() therefore means that the call ended in a default of ASTVisitor.
    std::string seen;
    // These overrides cover thirty classes. The remaining twelve are left to the base class on
    // purpose; Recorder can be instantiated only because ASTVisitor gives those a body. Adding one
    // of them here would break the second half of the accept test.
    void visit(LiteralExpr&) override { seen = "LiteralExpr"; }
    void visit(IdentifierExpr&) override { seen = "IdentifierExpr"; }
    void visit(BinaryExpr&) override { seen = "BinaryExpr"; }
    void visit(UnaryExpr&) override { seen = "UnaryExpr"; }
    void visit(CallExpr&) override { seen = "CallExpr"; }
    void visit(MemberExpr&) override { seen = "MemberExpr"; }
    void visit(IndexExpr&) override { seen = "IndexExpr"; }
    void visit(NewExpr&) override { seen = "NewExpr"; }
    void visit(ArrayLiteralExpr&) override { seen = "ArrayLiteralExpr"; }
    void visit(LambdaExpr&) override { seen = "LambdaExpr"; }
    void visit(AwaitExpr&) override { seen = "AwaitExpr"; }
    void visit(BlockStmt&) override { seen = "BlockStmt"; }
    void visit(VarDeclStmt&) override { seen = "VarDeclStmt"; }
    void visit(AssignStmt&) override { seen = "AssignStmt"; }
    void visit(ExprStmt&) override { seen = "ExprStmt"; }
    void visit(IfStmt&) override { seen = "IfStmt"; }
    void visit(WhileStmt&) override { seen = "WhileStmt"; }
    void visit(DoWhileStmt&) override { seen = "DoWhileStmt"; }
    void visit(ForStmt&) override { seen = "ForStmt"; }
    void visit(ForeachStmt&) override { seen = "ForeachStmt"; }
    void visit(SwitchStmt&) override { seen = "SwitchStmt"; }
    void visit(ReturnStmt&) override { seen = "ReturnStmt"; }
    void visit(BreakStmt&) override { seen = "BreakStmt"; }
    void visit(ContinueStmt&) override { seen = "ContinueStmt"; }
    void visit(UseStmt&) override { seen = "UseStmt"; }
    void visit(ThrowStmt&) override { seen = "ThrowStmt"; }
    void visit(TryCatchStmt&) override { seen = "TryCatchStmt"; }
    void visit(FunctionDeclStmt&) override { seen = "FunctionDeclStmt"; }
    void visit(ClassDeclStmt&) override { seen = "ClassDeclStmt"; }
    void visit(Program&) override { seen = "Program"; }
};

// Overrides the web and later visits too.
class FullRecorder : public Recorder {
public:
    using Recorder::visit;
    // The using declaration above keeps the inherited overloads visible, since declaring any visit
    // here would hide them from calls made on a FullRecorder. Calls from accept() go through
    // ASTVisitor and do not depend on it.
    void visit(ComponentDeclStmt&) override { seen = "ComponentDeclStmt"; }
    void visit(WebElementStmt&) override { seen = "WebElementStmt"; }
    void visit(WebTextStmt&) override { seen = "WebTextStmt"; }
    void visit(WebStateDeclStmt&) override { seen = "WebStateDeclStmt"; }
    void visit(WebEffectStmt&) override { seen = "WebEffectStmt"; }
    void visit(WebStyleDeclStmt&) override { seen = "WebStyleDeclStmt"; }
    void visit(WebRouteStmt&) override { seen = "WebRouteStmt"; }
    void visit(WebJsBlockStmt&) override { seen = "WebJsBlockStmt"; }
    void visit(TupleExpr&) override { seen = "TupleExpr"; }
    void visit(RangeExpr&) override { seen = "RangeExpr"; }
    void visit(MatchStmt&) override { seen = "MatchStmt"; }
    void visit(DestructuringVarDeclStmt&) override { seen = "DestructuringVarDeclStmt"; }
};

// Catches a node class whose accept() is missing or passes on the wrong type, a mistake that still
// compiles when the call falls back to an inherited or default version.
TEST(SyntaxTreeNodes, AcceptReachesTheOverloadOfItsOwnClass) {
    SourceLocation at;
    // One identifier serves as the child of many nodes. This works because the recorders never
    // descend into children, so it does not matter that the rows share them.
    ExprPtr x = std::make_shared<IdentifierExpr>("x", at);
    auto block = std::make_shared<BlockStmt>(StmtList(), at);
    // Pairs each node with the class name it must report. Storing it as a pointer to ASTNode hides
    // the concrete type, so the loop below depends on virtual dispatch alone.
    std::vector<std::pair<std::shared_ptr<ASTNode>, std::string>> nodes = {
        {std::make_shared<LiteralExpr>(LiteralExpr::Int, "1", at), "LiteralExpr"},
        {x, "IdentifierExpr"},
        {std::make_shared<BinaryExpr>(TokenType::Plus, x, x, at), "BinaryExpr"},
        {std::make_shared<UnaryExpr>(TokenType::Minus, x, true, at), "UnaryExpr"},
        {std::make_shared<CallExpr>(x, ExprList(), at), "CallExpr"},
        {std::make_shared<MemberExpr>(x, "m", at), "MemberExpr"},
        {std::make_shared<IndexExpr>(x, x, at), "IndexExpr"},
        {std::make_shared<NewExpr>("C", ExprList(), at), "NewExpr"},
        {std::make_shared<ArrayLiteralExpr>(ExprList(), at), "ArrayLiteralExpr"},
        {std::make_shared<LambdaExpr>(std::vector<Parameter>(), "void", block, at), "LambdaExpr"},
        {std::make_shared<AwaitExpr>(x, at), "AwaitExpr"},
        {std::make_shared<TupleExpr>(ExprList(), at), "TupleExpr"},
        {std::make_shared<RangeExpr>(x, x, at), "RangeExpr"},
        {block, "BlockStmt"},
        {std::make_shared<VarDeclStmt>("v", "int", x, at), "VarDeclStmt"},
        {std::make_shared<DestructuringVarDeclStmt>(std::vector<DestructuringBinding>(), x, at),
         "DestructuringVarDeclStmt"},
        {std::make_shared<AssignStmt>(TokenType::Assign, x, x, at), "AssignStmt"},
        {std::make_shared<ExprStmt>(x, at), "ExprStmt"},
        {std::make_shared<IfStmt>(x, block, nullptr, at), "IfStmt"},
        {std::make_shared<WhileStmt>(x, block, at), "WhileStmt"},
        {std::make_shared<DoWhileStmt>(block, x, at), "DoWhileStmt"},
        {std::make_shared<ForStmt>(nullptr, nullptr, nullptr, block, at), "ForStmt"},
        {std::make_shared<ForeachStmt>("i", x, block, at), "ForeachStmt"},
        {std::make_shared<SwitchStmt>(x, std::vector<SwitchCase>(), at), "SwitchStmt"},
        {std::make_shared<MatchStmt>(x, std::vector<MatchCase>(), at), "MatchStmt"},
        {std::make_shared<ReturnStmt>(nullptr, at), "ReturnStmt"},
        {std::make_shared<BreakStmt>(at), "BreakStmt"},
        {std::make_shared<ContinueStmt>(at), "ContinueStmt"},
        {std::make_shared<UseStmt>("m", std::vector<std::string>{"m"}, at), "UseStmt"},
        {std::make_shared<ThrowStmt>(nullptr, at), "ThrowStmt"},
        {std::make_shared<TryCatchStmt>(block, "error", "", nullptr, block, at), "TryCatchStmt"},
        {std::make_shared<FunctionDeclStmt>("f", std::vector<Parameter>(), "void", block, at), "FunctionDeclStmt"},
        {std::make_shared<ClassDeclStmt>("C", std::vector<std::shared_ptr<VarDeclStmt>>(),
                                         std::vector<std::shared_ptr<FunctionDeclStmt>>(), at),
         "ClassDeclStmt"},
        {std::make_shared<Program>(StmtList(), at), "Program"},
        {std::make_shared<ComponentDeclStmt>("C", std::vector<Parameter>(),
                                             std::vector<std::pair<std::string, ExprPtr>>(), StmtList(), at),
         "ComponentDeclStmt"},
        {std::make_shared<WebElementStmt>("div", std::vector<WebAttribute>(), StmtList(), false, at), "WebElementStmt"},
        {std::make_shared<WebTextStmt>(std::vector<WebTextPart>(), at), "WebTextStmt"},
        {std::make_shared<WebStateDeclStmt>("s", "any", x, at), "WebStateDeclStmt"},
        {std::make_shared<WebEffectStmt>(std::vector<std::string>(), false, StmtList(), StmtList(), at),
         "WebEffectStmt"},
        {std::make_shared<WebStyleDeclStmt>("", true, std::vector<WebStyleRule>(), "", at), "WebStyleDeclStmt"},
        {std::make_shared<WebRouteStmt>("/", x, StmtList(), at), "WebRouteStmt"},
        {std::make_shared<WebJsBlockStmt>("", at), "WebJsBlockStmt"},
    };
    // Notices a row that was dropped by accident. It cannot notice a new node class, so a new
    // class needs both a row here and a higher number.
    EXPECT_EQ(nodes.size(), 42u); // 41 node classes and Program
    for (auto& [node, name] : nodes) {
        // Both recorders are created anew for each row. A reused one would keep the name of the
        // row before, and a visit that does nothing could no longer be seen.
        FullRecorder full;
        node->accept(full);
        EXPECT_EQ(full.seen, name);
        // A visitor without the later overloads ignores those twelve classes.
        Recorder plain;
        node->accept(plain);
        // rfind with position 0 can match only at the start, so this is a prefix test. It covers
        // the seven Web classes, and the five names that follow bring the total to twelve.
        bool defaulted = name.rfind("Web", 0) == 0 || name == "ComponentDeclStmt" || name == "TupleExpr" ||
                         name == "RangeExpr" || name == "MatchStmt" || name == "DestructuringVarDeclStmt";
        // For TupleExpr the expected text is "", for CallExpr it is "CallExpr".
        EXPECT_EQ(plain.seen, defaulted ? "" : name);
    }
}

// Code that fills these slots later can take null as "not resolved yet", which holds only if every
// constructor leaves them that way.
TEST(SyntaxTreeNodes, CheckerSlotsStartEmpty) {
    SourceLocation at;
    // Null operands are enough here, because only the defaults set during construction are read.
    auto binary = std::make_shared<BinaryExpr>(TokenType::Plus, nullptr, nullptr, at);
    EXPECT_EQ(binary->resolvedOp, 0);
    EXPECT_EQ(binary->staticType, nullptr);
    // A node can also live on the stack, as nothing in this test needs shared ownership of it.
    FunctionDeclStmt function("f", {}, "void", nullptr, at);
    // The flags are not among the constructor arguments used here, so code that builds an async or
    // test function has to set them afterwards.
    EXPECT_FALSE(function.isAsync);
    EXPECT_FALSE(function.isTest);
    EXPECT_EQ(function.functionType, nullptr);
    // The temporary node lives until the end of the full expression, so its member can still be
    // read by the comparison.
    EXPECT_EQ(VarDeclStmt("v", "int", nullptr, at).declaredType, nullptr);
    EXPECT_EQ(ClassDeclStmt("C", {}, {}, at).classType, nullptr);
    // Parameter is not one of the node classes visited above, but it carries a slot of the same
    // kind.
    EXPECT_EQ(Parameter("p", "int", at).resolvedType, nullptr);
    EXPECT_EQ(LambdaExpr({}, "void", nullptr, at).functionType, nullptr);
}

} // namespace
} // namespace vesk
