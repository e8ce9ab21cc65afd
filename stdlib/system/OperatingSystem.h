#pragma once

#include <string>

namespace vesk::stdlib {

// The host, the working and home directories and the environment, behind the os module.
class OperatingSystem {
public:
    static std::string name() { return "Linux"; }
    static std::string architecture() { return "x86_64"; }
    // "localhost" when the host name cannot be read.
    static std::string hostname();
    // The process's working directory; "." when it cannot be read.
    static std::string currentDirectory();
    // $HOME, or "" when it is not set.
    static std::string homeDirectory() { return getEnv("HOME"); }
    // "" for a variable that is not set.
    static std::string getEnv(const std::string& name);
    // Sets or overwrites a variable; a name the platform refuses (empty, with "=") or a text
    // with a NUL byte inside changes nothing.
    static void setEnv(const std::string& name, const std::string& value);
};

} // namespace vesk::stdlib
