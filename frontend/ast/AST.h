#pragma once

// The whole syntax tree.
#include "frontend/ast/ASTNode.h"
#include "frontend/ast/ASTVisitor.h"
#include "frontend/ast/Expressions.h"
#include "frontend/ast/Parameter.h"
#include "frontend/ast/Program.h"
#include "frontend/ast/Statements.h"
#include "frontend/ast/WebNodes.h"
