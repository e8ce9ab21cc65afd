#pragma once

#include "frontend/ast/AST.h"
#include "runtime/values/Name.h"

#include <unordered_map>
#include <vector>

namespace vesk {

struct VariableCache;

// Gives every name that a function's scopes bind a lexical address before the program runs:
// how many scopes out from the reading scope its binding lives, and in which inline slot. The
// scopes are counted exactly as the evaluator opens them (calls, blocks that define names, for
// and foreach loops, catch clauses).
//
// An address is a promise about the scopes in between only: none of them can ever bind the
// name. The slot itself is checked against the name on every use, so a binding that is not
// made yet, made in another order or held in a scope's map simply falls back to the search
// along the chain. Scopes whose names cannot be known in advance (the top level of a file,
// which may run inside any scope; a scope where `use` runs a script file) stop addressing:
// names beyond them are searched. A method's scope addresses the names it lays out (fields,
// `this`, parameters) and the ones its body defines, and stops there for any other name (a
// sibling method is bound on demand): one no sibling method takes is marked as a global read
// past the method's scope, which the read checks by that scope's name bits.
class ScopeResolver {
public:
    // Addresses the names of every function, lambda and block in the program.
    static void resolveProgram(const Program& program);

private:
    struct Scope {
        const Scope* parent = nullptr;
        std::vector<Name> names; // in the order their first definitions run
        bool opaque = false;     // its names cannot be known in advance
        bool topLevel = false;   // the top level of the file (opaque too)
        // A method's scope (opaque too): it binds the sibling methods a body names on demand,
        // but the fields, `this` and the parameters (the first `laidOut` names) sit in the
        // slots of their index; names the class's methods share are looked for by name.
        bool method = false;
        size_t laidOut = 0;
        const std::vector<Name>* methodNames = nullptr;
        void declare(Name name);
        int indexOf(Name name) const;

    private:
        // Beside `names` once a scope outgrows a short scan: a file or function with many
        // names then costs constant time per declaration and lookup.
        static constexpr size_t INDEXED_FROM = 16;
        std::unordered_map<Name, int, Name::Hash> positions;
    };

    // Collects what the statements define in `scope` (those that run in it, without opening
    // a scope of their own), then addresses the names they read.
    void runIn(const StmtList& statements, Scope& scope);
    void collect(const Statement* statement, Scope& scope);
    void statement(const Statement* statement, Scope& scope);
    void expression(const Expression* expression, const Scope& scope);
    void function(const std::vector<Parameter>& parameters, const BlockStmt* body, const Scope* closure);
    // `fields`: the class's fields, or null when their layout is not known.
    void method(const FunctionDeclStmt& method, const std::vector<Name>* fields, const std::vector<Name>& methodNames);
    void address(const IdentifierExpr& identifier, const Scope& scope);
};

// Fills `variable` with the address the resolver gave `identifier`, if any.
void copyAddress(const IdentifierExpr& identifier, VariableCache& variable);

} // namespace vesk
