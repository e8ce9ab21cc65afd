#pragma once

#include "frontend/ast/ASTNode.h"

#include <memory>
#include <vector>

namespace vesk {

// Releases a node's children without recursing through the tree. Every node destructor
// opens one of these and hands it its children. The outermost one (first on this thread)
// keeps a work list and releases the children one by one after the destructor body; the
// destructors that this triggers find it active and only add their own children to it.
// So tearing down a tree of any depth uses a bounded amount of stack. A child that someone
// else still holds (a function body kept by the interpreter) just loses one reference.
class TreeTeardown {
public:
    TreeTeardown();
    ~TreeTeardown();
    TreeTeardown(const TreeTeardown&) = delete;
    TreeTeardown& operator=(const TreeTeardown&) = delete;

    template <typename T>
    void release(std::shared_ptr<T>& child) {
        if (child) pending_->push_back(std::move(child));
    }

    template <typename T>
    void release(std::vector<std::shared_ptr<T>>& children) {
        for (auto& child : children) release(child);
    }

private:
    std::vector<std::shared_ptr<ASTNode>> own_;
    std::vector<std::shared_ptr<ASTNode>>* pending_;
    bool outermost_;
};

} // namespace vesk
