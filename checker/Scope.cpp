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
        if (scope->symbols.empty()) continue; // most block scopes declare nothing
        auto it = scope->symbols.find(name);
        if (it != scope->symbols.end()) return &it->second;
    }
    return nullptr;
}

bool Scope::define(const Symbol& symbol) { return symbols.try_emplace(symbol.name, symbol).second; }

bool Scope::define(Symbol&& symbol) {
    // The key is copied from the name before the symbol is moved into the entry.
    return symbols.try_emplace(symbol.name, std::move(symbol)).second;
}

} // namespace vesk
