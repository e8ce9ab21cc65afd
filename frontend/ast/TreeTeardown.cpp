#include "frontend/ast/TreeTeardown.h"

namespace vesk {

namespace {
// The work list of the teardown in progress on this thread, if any. A plain pointer, so
// nothing depends on the order in which thread-locals and statics are destroyed.
thread_local std::vector<std::shared_ptr<ASTNode>>* activeList = nullptr;
} // namespace

TreeTeardown::TreeTeardown() : outermost_(activeList == nullptr) {
    if (outermost_) activeList = &own_;
    pending_ = activeList;
}

TreeTeardown::~TreeTeardown() {
    if (!outermost_) return;
    while (!own_.empty()) {
        std::shared_ptr<ASTNode> node = std::move(own_.back());
        own_.pop_back();
        node.reset(); // may run a destructor, which appends to own_
    }
    activeList = nullptr;
}

} // namespace vesk
