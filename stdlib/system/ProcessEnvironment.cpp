/*
 * Guards the C environment table with one reader-writer lock: get and snapshot share it, while set
 * takes it alone.
 */
#include "stdlib/system/ProcessEnvironment.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <shared_mutex>

extern char** environ;

namespace vesk::stdlib {

namespace {

std::shared_mutex& environmentLock() {
    static std::shared_mutex lock;
    return lock;
}

} // namespace

std::string ProcessEnvironment::get(const std::string& name) {
    std::shared_lock reading(environmentLock());
    const char* value = std::getenv(name.c_str());
    // The text is copied while the lock is held, because a later setenv may invalidate the pointer
    // from getenv.
    return value ? std::string(value) : std::string();
}

bool ProcessEnvironment::set(const std::string& name, const std::string& value) {
    std::unique_lock writing(environmentLock());
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return false;
    // localtime_r keeps the zone it loaded last; only tzset reads TZ again.
    if (name == "TZ") ::tzset();
    return true;
}

std::vector<std::string> ProcessEnvironment::snapshot() {
    std::shared_lock reading(environmentLock());
    std::vector<std::string> entries;
    // The table ends with a null entry, and environ itself may be null when the environment is
    // empty.
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

} // namespace vesk::stdlib
