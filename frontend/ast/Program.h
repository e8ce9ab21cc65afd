#pragma once

#include "frontend/ast/ASTNode.h"
#include "frontend/ast/ASTVisitor.h"
#include "frontend/ast/Statements.h"

namespace vesk {

// The root: the top-level items of one source file, located at its first token.
class Program : public ASTNode {
public:
    StmtList statements;
    // Every class declaration of the file, at any depth, in the order they stand: the run keeps
    // one class per name, whichever declaration of it ran last.
    struct ClassDeclaration {
        std::string name;
        SourceLocation location;
    };
    std::vector<ClassDeclaration> classDeclarations;

    Program(StmtList statements, SourceLocation location);
    ~Program() override;
    void accept(ASTVisitor& visitor) override { visitor.visit(*this); }
};

} // namespace vesk
