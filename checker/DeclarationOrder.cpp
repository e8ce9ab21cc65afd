#include "checker/TypeChecker.h"

#include <filesystem>
#include <unordered_set>

namespace vesk {

namespace {

// A line of another file, named from the folder of the file that mentions it.
std::string placeOf(const SourceLocation& location, const SourceLocation& from) {
    std::string file = location.file.str();
    try {
        namespace fs = std::filesystem;
        fs::path relative =
            fs::absolute(file).lexically_normal().lexically_relative(fs::absolute(from.file.str()).parent_path());
        if (!relative.empty()) file = relative.string();
    } catch (...) {
        // Keep the path as it was recorded.
    }
    return "line " + std::to_string(location.line) + " of " + file;
}

bool samePlace(const SourceLocation& a, const SourceLocation& b) { return a.file == b.file && a.offset == b.offset; }

} // namespace

// A second top-level definition of a name in another file of the program: the run would use
// whichever definition ran last, the checker the first. (Two in one file are reported by `check`
// in the order they stand.)
bool TypeChecker::defineTopLevel(Symbol symbol) {
    auto [first, fresh] = topLevelNames.try_emplace(symbol.name, symbol.location);
    if (!fresh && !(first->second.file == symbol.location.file)) reportDefinedTwice(symbol.name, first->second, symbol.location);
    return currentScope->define(std::move(symbol));
}

void TypeChecker::defineLocal(Symbol symbol) {
    auto held = currentScope->symbols.find(symbol.name);
    if (held != currentScope->symbols.end()) {
        reportDefinedTwice(symbol.name, held->second.location, symbol.location);
        return;
    }
    currentScope->define(std::move(symbol));
}

void TypeChecker::reportDefinedTwice(const std::string& name, const SourceLocation& first, const SourceLocation& again) {
    if (first.file == again.file)
        diagnostics.error("E0019", "'" + name + "' is already defined at line " + std::to_string(first.line), again,
                          {{"help", "a name is declared once in its scope (the run would keep the declaration met "
                                    "last): rename one of the two"}});
    else
        diagnostics.error("E0019", "'" + name + "' is already defined at " + placeOf(first, again), again,
                          {{"help", "the files of one program share their top-level names: rename one of the two"}});
}

void TypeChecker::reachDeclaration(const std::string& name, const SourceLocation& location) {
    if (notYetDeclared.empty() || deferredDepth) return;
    auto pending = notYetDeclared.find(name);
    if (pending != notYetDeclared.end() && samePlace(pending->second, location)) notYetDeclared.erase(pending);
}

void TypeChecker::checkDeclaredYet(const std::string& name, const SourceLocation& declaration,
                                   const SourceLocation& use) {
    auto pending = notYetDeclared.find(name);
    if (pending == notYetDeclared.end() || !samePlace(pending->second, declaration)) return;
    diagnostics.error("E0018",
                      "'" + name + "' is used before its declaration at line " + std::to_string(declaration.line) +
                          " has run",
                      use,
                      {{"help", "top-level code runs in order: move the declaration of '" + name +
                                    "' above this line, or use it from a function"}});
}

TypeChecker::UsesOwner::UsesOwner(TypeChecker& checker, const void* body, std::string step)
    : checker(checker), outer(checker.usesOwner) {
    checker.usesOwner = body;
    if (body) checker.bodyUses.try_emplace(body).first->second.step = std::move(step);
}

// A body reads a top-level function or class of the program being checked.
void TypeChecker::recordRead(const std::string& name, const SourceLocation& declaration) {
    auto found = order.declarations.find(name);
    if (found != order.declarations.end() && samePlace(found->second.first, declaration))
        bodyUses[usesOwner].reads.emplace_back(name, declaration);
}

// A call (or `new`) that runs `body`: inside another body an edge of what that body runs; in
// top-level code a run to judge once all bodies are known. A callee that is itself not declared
// yet is reported where it is named.
void TypeChecker::recordRun(const void* body, const std::string& callee, const SourceLocation& at,
                            bool calleeDeclaredYet) {
    if (deferredDepth) {
        if (usesOwner) bodyUses[usesOwner].runs.push_back(body);
    } else if (calleeDeclaredYet) {
        order.pending.push_back({body, order.statement, at, callee});
    }
}

// A top-level call runs its callee now, and with it all that the callee runs: a top-level
// function or class of this file that any of them reads must be declared above the call.
void TypeChecker::reportLaterUses() {
    struct Step {
        const void* body;
        size_t from; // index of the step that ran it
    };
    for (const PendingRun& run : order.pending) {
        std::vector<Step> steps{{run.body, 0}};
        std::unordered_set<const void*> seen{run.body};
        for (size_t i = 0; i < steps.size(); ++i) {
            auto uses = bodyUses.find(steps[i].body);
            if (uses == bodyUses.end()) continue;
            for (const auto& [name, declaration] : uses->second.reads) {
                auto found = order.declarations.find(name);
                if (found == order.declarations.end() || !samePlace(found->second.first, declaration) ||
                    found->second.second <= run.statement)
                    continue;
                std::vector<std::string> chain; // the bodies from the callee to the one that reads
                for (size_t at = i;; at = steps[at].from) {
                    chain.insert(chain.begin(), bodyUses[steps[at].body].step);
                    if (at == 0) break;
                }
                std::string path;
                for (size_t k = 1; k < chain.size(); ++k) path += (k == 1 ? " " : ", which ") + chain[k];
                std::string how = run.callee + path + (path.empty() ? " uses '" : ", which uses '") + name + "'";
                diagnostics.error("E0018",
                                  run.callee + " uses '" + name + "' before its declaration at line " +
                                      std::to_string(declaration.line) + " has run",
                                  run.at,
                                  {{"help", "top-level code runs in order and " + how +
                                                ": move the declaration of '" + name + "' above this line"}});
                steps.clear();
                break;
            }
            if (steps.empty()) break;
            for (const void* next : uses->second.runs)
                if (seen.insert(next).second) steps.push_back({next, i});
        }
    }
}

bool TypeChecker::declaredYet(const std::string& name, const SourceLocation& declaration) const {
    auto pending = notYetDeclared.find(name);
    return pending == notYetDeclared.end() || !samePlace(pending->second, declaration);
}

} // namespace vesk
