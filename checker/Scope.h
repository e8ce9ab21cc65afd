#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/Symbol.h"

namespace vesk {

class ClassType;

// One level of names. A scope keeps its parent alive, so whoever holds an inner scope
// (the checker, or the language server holding the global scope) keeps the chain valid.
class Scope {
public:
    std::shared_ptr<Scope> parent;
    std::unordered_map<std::string, Symbol> symbols;
    // Only in a global scope: the class types made for its program. Classes refer to
    // themselves through their members (a Future's then() returns a Future), so their
    // member tables are emptied when this scope goes, which lets those types be freed.
    std::vector<std::weak_ptr<ClassType>> classTypes;

    explicit Scope(std::shared_ptr<Scope> parent = nullptr) : parent(std::move(parent)) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    // This scope first, then each parent; null when no scope holds the name.
    Symbol* lookup(const std::string& name);
    // Refuses (false) a name this scope already holds; parents are not consulted.
    bool define(const Symbol& symbol);
    bool define(Symbol&& symbol);
};

} // namespace vesk
