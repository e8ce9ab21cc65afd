#pragma once

#include "stdlib/data/DatabaseConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace vesk::stdlib {

// Where every connection comes from: SQLite when its library can be loaded, the in-memory
// engine otherwise.
class Database {
public:
    // With SQLite usable, a SQLite connection on `path`: open, or closed when SQLite cannot
    // open it (a missing folder, no permission), so that no data silently goes to memory.
    // Without SQLite, an open in-memory engine connection named `path`, with a warning on
    // standard error when `path` names a file (":memory:" and "" stay silent).
    // `reclaimDescriptors`, when given, becomes the connection's shortage hook before it opens.
    static std::shared_ptr<DatabaseConnection> open(const std::string& path,
                                                    std::function<void()> reclaimDescriptors = {});
    static std::shared_ptr<DatabaseConnection> memory(std::function<void()> reclaimDescriptors = {}) {
        return open(":memory:", std::move(reclaimDescriptors));
    }
};

} // namespace vesk::stdlib
