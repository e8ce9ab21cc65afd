#include "stdlib/system/OperatingSystem.h"

#include "stdlib/system/ProcessEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vesk::stdlib {

namespace {

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

} // namespace

std::string OperatingSystem::hostname() {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return "localhost";
    return buffer;
}

std::string OperatingSystem::currentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

std::string OperatingSystem::getEnv(const std::string& name) {
    if (name.empty() || hasNul(name)) return {};
    return ProcessEnvironment::get(name);
}

void OperatingSystem::setEnv(const std::string& name, const std::string& value) {
    // A NUL would cut the text short and set some other variable or value than the one asked for.
    if (hasNul(name) || hasNul(value)) return;
    ProcessEnvironment::set(name, value);
}

} // namespace vesk::stdlib
