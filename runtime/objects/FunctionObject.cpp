#include "runtime/objects/FunctionObject.h"
#include "runtime/gc/GC.h"
#include "runtime/environment/Environment.h"
#include "frontend/ast/Statements.h"

namespace vesk {

void FunctionObject::markChildren(GC& gc) {
    gc.markObject(closure);
}

ReturnStmt* FunctionObject::loneReturnOf(BlockStmt* body) {
    if (!body || body->statements.size() != 1) return nullptr;
    Statement* only = body->statements[0].get();
    return only && only->nodeKind == NodeKind::ReturnStmt ? static_cast<ReturnStmt*>(only) : nullptr;
}


} // namespace vesk
