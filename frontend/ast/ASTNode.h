#pragma once

#include "frontend/SourceLocation.h"
#include "frontend/ast/NodeKind.h"

#include <cstdint>
#include <memory>

namespace vesk {

// Defined by the type checker; the tree only holds the checker's results.
class Type;
class ASTVisitor;

// What the interpreter remembers about a node between evaluations (interned names, parameter
// lists, facts about a block); it subclasses this and fills the slot on first evaluation.
struct RuntimeNodeCache {
    virtual ~RuntimeNodeCache() = default;
};

// Root of every syntax-tree node. The dynamic class is the kind, told apart by visiting;
// `nodeKind` names it once more so the evaluator can switch without a virtual call. Fields
// are public data; the checker and the interpreter add their own cache slots as they need.
class ASTNode {
public:
    SourceLocation location;
    NodeKind nodeKind;
    // The interpreter's tag for a cache it reads without visiting the node (0: none).
    mutable uint8_t runtimeShortcut = 0;
    // The interpreter's cache slot; empty until the node first runs.
    mutable std::unique_ptr<RuntimeNodeCache> runtimeCache;

    explicit ASTNode(SourceLocation location, NodeKind kind = NodeKind::Other) : location(location), nodeKind(kind) {}
    virtual ~ASTNode() = default;
    virtual void accept(ASTVisitor& visitor) = 0;

    ASTNode(const ASTNode&) = delete;
    ASTNode& operator=(const ASTNode&) = delete;
};

class Expression : public ASTNode {
public:
    // Written by the checker; null until then.
    std::shared_ptr<Type> staticType;

    using ASTNode::ASTNode;
};

class Statement : public ASTNode {
public:
    using ASTNode::ASTNode;
};

} // namespace vesk
