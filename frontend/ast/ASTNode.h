#pragma once

#include "frontend/SourceLocation.h"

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
    uint8_t shortcut = 0; // the interpreter's tag for caches it reads without visiting the node
};

// Root of every syntax-tree node. Nodes carry no kind tag: the dynamic class is the
// kind, told apart by dynamic_cast or by visiting. Fields are public data; the checker
// and the interpreter add their own cache slots to the node classes as they need.
class ASTNode {
public:
    SourceLocation location;
    // The interpreter's cache slot; empty until the node first runs.
    mutable std::unique_ptr<RuntimeNodeCache> runtimeCache;

    explicit ASTNode(SourceLocation location) : location(location) {}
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
