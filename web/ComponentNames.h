#pragma once

namespace vesk {

class DiagnosticEngine;
class Program;

// Refuses component names that would break the generated script. Components live in a scope
// of their own, away from the browser's globals and the runtime's, but inside that scope the
// compiled code still relies on a few names (the runtime object, the helpers user code calls,
// the locals every component binds), and JavaScript refuses its reserved words as function
// names: a component with such a name gets VW0002 at its declaration instead of a blank page.
class ComponentNames {
public:
    static void check(const Program& program, DiagnosticEngine& engine);
};

} // namespace vesk
