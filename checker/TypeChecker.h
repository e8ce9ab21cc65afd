#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checker/ClassType.h"
#include "checker/Scope.h"
#include "checker/Type.h"
#include "frontend/DiagnosticEngine.h"
#include "frontend/ast/AST.h"

namespace vesk {

// Hashes std::string and std::string_view alike, so maps keyed by std::string can be
// searched with a view of an annotation without copying it.
struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using NamedTypeMap = std::unordered_map<std::string, std::shared_ptr<Type>, TransparentStringHash, std::equal_to<>>;

// Checks one program statically: declares the builtins, loads what `use` names, declares
// classes and function signatures, then visits the tree. Findings go to the run's engine;
// static types and resolved-operation codes go into the tree for the interpreter.
//
// Drive it in this order: construct, setSourcePath, check once, read the engine and the
// tree, destroy. The global scope (getGlobalScope) may be kept after the checker is gone.
class FunctionType;

class TypeChecker : public ASTVisitor {
public:
    DiagnosticEngine& diagnostics;
    std::shared_ptr<Scope> currentScope;
    NamedTypeMap namedTypes;
    std::shared_ptr<Type> currentReturnType;
    bool inLoop = false;
    bool inSwitch = false;
    bool hasReturn = false;
    std::string sourcePath;
    std::string sourceDir;
    std::unordered_set<std::string> loadedModuleNames;
    std::unordered_set<std::string> loadedModulePaths;
    // Each loaded module file to the `use` that loaded it, which stands in the file that named
    // it: editors show a module's errors at the use in the file they have open.
    std::unordered_map<std::string, SourceLocation> moduleUseSites;
    std::vector<std::shared_ptr<Program>> modulePrograms;

    explicit TypeChecker(DiagnosticEngine& diagnostics);
    ~TypeChecker() override;
    TypeChecker(const TypeChecker&) = delete;
    TypeChecker& operator=(const TypeChecker&) = delete;

    void setSourcePath(const std::string& path);
    void check(Program& program);
    std::shared_ptr<Scope> getGlobalScope() const;

    void enterScope();
    void exitScope();
    std::shared_ptr<Type> resolveType(const std::string& text, const SourceLocation& location);
    void initBuiltins();
    void loadModule(const std::string& name, const SourceLocation& location);

    // A new, empty class type whose member tables live as long as the global scope.
    std::shared_ptr<ClassType> makeClassType(const std::string& name);

    // The built-in Future class, which a program's own class of that name does not replace here.
    std::shared_ptr<Type> futureType;

    void visit(LiteralExpr& node) override;
    void visit(IdentifierExpr& node) override;
    void visit(BinaryExpr& node) override;
    void visit(UnaryExpr& node) override;
    void visit(CallExpr& node) override;
    void visit(MemberExpr& node) override;
    void visit(IndexExpr& node) override;
    void visit(NewExpr& node) override;
    void visit(ArrayLiteralExpr& node) override;
    void visit(LambdaExpr& node) override;
    void visit(AwaitExpr& node) override;
    void visit(TupleExpr& node) override;
    void visit(RangeExpr& node) override;

    void visit(BlockStmt& node) override;
    void visit(VarDeclStmt& node) override;
    void visit(DestructuringVarDeclStmt& node) override;
    void visit(AssignStmt& node) override;
    void visit(ExprStmt& node) override;
    void visit(IfStmt& node) override;
    void visit(WhileStmt& node) override;
    void visit(DoWhileStmt& node) override;
    void visit(ForStmt& node) override;
    void visit(ForeachStmt& node) override;
    void visit(SwitchStmt& node) override;
    void visit(MatchStmt& node) override;
    void visit(ReturnStmt& node) override;
    void visit(BreakStmt& node) override;
    void visit(ContinueStmt& node) override;
    void visit(UseStmt& node) override;
    void visit(ThrowStmt& node) override;
    void visit(TryCatchStmt& node) override;
    void visit(FunctionDeclStmt& node) override;
    void visit(ClassDeclStmt& node) override;
    void visit(Program& node) override;

private:
    // One link of a left-leaning chain (a + b + c, a.b().c[0]) waiting for its own typing
    // after the innermost operand has been visited. Chains are walked with this explicit
    // stack so that their length never costs native stack.
    enum class LinkKind : uint8_t { Binary, Unary, Call, Member, Index };
    struct ChainLink {
        Expression* node;
        LinkKind kind;
    };
    std::vector<ChainLink> chainStack;

    void visitChain(Expression& top, LinkKind kind);
    void finishBinary(BinaryExpr& node);
    void finishUnary(UnaryExpr& node);
    void finishCall(CallExpr& node);
    void finishMember(MemberExpr& node);
    void finishIndex(IndexExpr& node);
    // Compares a call's arguments with the parameters of the function it is known to call.
    void checkCall(CallExpr& node, const FunctionType& callee);
    void refuseClassCall(CallExpr& node, const ClassType& type);
    void refuseNew(NewExpr& node);
    void checkArguments(CallExpr& node, const FunctionType& callee, const std::string& name);
    bool namesModule(const Expression* object);
    void reportUnknownMember(const MemberExpr& node, const std::string& owner, std::vector<std::string_view> names);

    std::shared_ptr<Type> resolveText(std::string_view text, const SourceLocation& location);
    std::shared_ptr<Type> resolveNamed(std::string_view text, const SourceLocation& location);
    std::shared_ptr<Type> channelOf(std::string_view text, std::shared_ptr<Type> element);

    // The class pass and the signature pass for one class or function; also used for
    // classes and functions declared inside function bodies.
    void declareClass(ClassDeclStmt& node);
    void declareClassMembers(ClassDeclStmt& node);
    std::shared_ptr<Type> declareSignature(FunctionDeclStmt& node);
    // The function type of a declaration or lambda returning `returnType`: a call of an async
    // one gives a future of it.
    std::shared_ptr<FunctionType> functionTypeOf(std::shared_ptr<Type> returnType,
                                                 std::vector<std::shared_ptr<Type>> params, bool isAsync);
    // The help for a value refused at a typed place when it is a call of an async function,
    // whose future `await` turns into its result; empty for any other value.
    static std::string awaitAdvice(const Expression* value);
    static bool isModuleObjectName(const std::string& name);

    void checkFunction(FunctionDeclStmt& node);
    void visitLoopBody(Statement* body);
    void visitStatements(const std::vector<std::shared_ptr<Statement>>& statements);
    void visitExpression(const std::shared_ptr<Expression>& expression) {
        if (expression) expression->accept(*this);
    }
    void visitStatement(const std::shared_ptr<Statement>& statement) {
        if (statement) statement->accept(*this);
    }

    void loadModuleFile(const std::string& name, const SourceLocation& location);

    // Top-level code runs in order and a declaration makes its name exist only when it runs,
    // while function, lambda and class bodies run later. These track, for the program being
    // visited, its top-level functions and classes that its top-level code has not reached yet.
    std::unordered_map<std::string, SourceLocation> notYetDeclared;
    int deferredDepth = 0; // > 0 inside a body that runs later
    struct DeferredBody {
        TypeChecker& checker;
        explicit DeferredBody(TypeChecker& checker) : checker(checker) { ++checker.deferredDepth; }
        ~DeferredBody() { --checker.deferredDepth; }
    };
    void checkDeclaredYet(const std::string& name, const SourceLocation& declaration, const SourceLocation& use);
    void reachDeclaration(const std::string& name, const SourceLocation& location);

    // What running a body needs, for top-level calls of functions declared further up whose
    // bodies use what is declared further down. A body is a function's, method's or lambda's
    // block, or a class (its field initializers, run by `new`).
    struct BodyUses {
        std::string step;                                   // how a message says it runs: "calls 'f'"
        std::vector<const void*> runs;                      // bodies it calls or creates by `new`
        std::vector<std::pair<std::string, SourceLocation>> reads; // top-level functions and classes it reads
    };
    std::unordered_map<const void*, BodyUses> bodyUses;
    const void* usesOwner = nullptr; // the body being visited, when its uses are recorded
    struct UsesOwner {
        TypeChecker& checker;
        const void* outer;
        UsesOwner(TypeChecker& checker, const void* body, std::string step);
        ~UsesOwner() { checker.usesOwner = outer; }
    };
    // Per program: where each top-level function and class is declared (its statement's index),
    // the statement being visited, and the top-level calls to judge once every body is known.
    struct PendingRun {
        const void* body;
        size_t statement;
        SourceLocation at;
        std::string callee;
    };
    struct TopLevelOrder {
        std::unordered_map<std::string, std::pair<SourceLocation, size_t>> declarations;
        size_t statement = 0;
        std::vector<PendingRun> pending;
    };
    TopLevelOrder order;
    void recordRead(const std::string& name, const SourceLocation& declaration);
    void recordRun(const void* body, const std::string& callee, const SourceLocation& at, bool calleeDeclaredYet);
    void reportLaterUses();
    bool declaredYet(const std::string& name, const SourceLocation& declaration) const;

    // The top-level names that the program's files define, with where they first did: every
    // file's top-level names share one global scope at run time.
    std::unordered_map<std::string, SourceLocation> topLevelNames;
    // Where the programs checked so far declare a class of each name, at any depth: the run
    // keeps one class per name, so a name declared more than once is any of them. A file
    // checked again (a module used under two names) adds no place twice.
    std::unordered_map<std::string, std::vector<SourceLocation>> classDeclarationPlaces;
    bool declaredMoreThanOnce(const std::string& className) const;
    // Defines a top-level function or class of the passes; false when the name is taken.
    bool defineTopLevel(Symbol symbol);
    // Defines a function or class declared in a body or block; a name the scope already holds
    // is reported at the second declaration.
    void defineLocal(Symbol symbol);
    void reportDefinedTwice(const std::string& name, const SourceLocation& first, const SourceLocation& again);
    void declareNamesOfBrokenModule(const std::string& path);
    void checkInterpolation(const LiteralExpr& node);
};

} // namespace vesk
