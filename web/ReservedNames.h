#pragma once

namespace vesk {

class DiagnosticEngine;
class Program;

// Refuses names that would break the generated script. Components live in a scope of their
// own, away from the browser's globals and the runtime's, but inside that scope the compiled
// code still relies on a few names (the runtime object, the page, the helpers user code calls,
// the locals every component binds), and JavaScript refuses its reserved words as names. A
// component, or a name that the compiled code binds (a parameter, a loop variable, a state, a
// local variable or function), that takes such a name gets VW0002 at the name instead of a
// blank page.
class ReservedNames {
public:
    static void check(const Program& program, DiagnosticEngine& engine);
};

} // namespace vesk
