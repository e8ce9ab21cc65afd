#include "checker/Scope.h"

#include "checker/ClassType.h"

namespace vesk {

Scope::~Scope() {
    for (auto& weak : classTypes) {
        if (auto type = weak.lock()) {
            type->fields.clear();
            type->methods.clear();
        }
    }
    // Release a long chain of parents held only by us without recursing once per level.
    std::shared_ptr<Scope> next = std::move(parent);
    while (next && next.use_count() == 1) {
        std::shared_ptr<Scope> grand = std::move(next->parent);
        next = std::move(grand);
    }
}

Symbol* Scope::lookup(const std::string& name) {
    for (Scope* scope = this; scope; scope = scope->parent.get()) {
        auto it = scope->symbols.find(name);
        if (it != scope->symbols.end()) return &it->second;
    }
    return nullptr;
}

bool Scope::define(const Symbol& symbol) {
    if (symbols.count(symbol.name)) return false;
    symbols.emplace(symbol.name, symbol);
    return true;
}

bool Scope::define(Symbol&& symbol) {
    if (symbols.count(symbol.name)) return false;
    std::string key = symbol.name;
    symbols.emplace(std::move(key), std::move(symbol));
    return true;
}

} // namespace vesk
