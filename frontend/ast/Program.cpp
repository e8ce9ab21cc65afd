/*
 * Defines how the tree's root takes in its top-level statements and passes them to TreeTeardown on
 * destruction.
 */
#include "frontend/ast/Program.h"

#include "frontend/ast/TreeTeardown.h"

namespace vesk {

Program::Program(StmtList statements, SourceLocation location)
    : ASTNode(location), statements(std::move(statements)) {}
Program::~Program() {
    TreeTeardown teardown;
    teardown.release(statements);
}

} // namespace vesk
