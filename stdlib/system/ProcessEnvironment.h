#pragma once

#include <string>
#include <vector>

namespace vesk::stdlib {

// The process's environment variables, read and changed under one lock, because script threads
// may change them while another thread starts a child or reads a variable: a child started
// while the table is rewritten would inherit a broken one. A change of TZ reloads the time
// zone at once, so local times read the zone in force.
class ProcessEnvironment {
public:
    // "" for a variable that is not set.
    static std::string get(const std::string& name);
    // Sets or overwrites a variable; false when the platform refuses the name (empty, with "=").
    static bool set(const std::string& name, const std::string& value);
    // Every "NAME=value" entry, copied at one moment, for a child to start with.
    static std::vector<std::string> snapshot();
};

} // namespace vesk::stdlib
