#include "stdlib/data/Database.h"

#include "stdlib/data/MemoryConnection.h"
#include "stdlib/data/SQLiteConnection.h"

#include <cstdio>

namespace vesk::stdlib {

std::shared_ptr<DatabaseConnection> Database::open(const std::string& path, std::function<void()> reclaimDescriptors) {
    SQLiteAPI& api = SQLiteAPI::get();
    if (api.available) {
        auto connection = std::make_shared<SQLiteConnection>(api);
        connection->onDescriptorShortage(std::move(reclaimDescriptors));
        connection->open(path);
        return connection;
    }
    // A file path that ends up in memory loses everything at exit: say so once, on standard
    // error, rather than let the next run find an empty database.
    bool inMemoryByName = path.empty() || path == ":memory:" || path.rfind("file::memory:", 0) == 0;
    if (!inMemoryByName) {
        std::string warning = "warning: SQLite is not available; database \"" + path +
                              "\" is kept in memory and nothing will be saved\n";
        std::fwrite(warning.data(), 1, warning.size(), stderr);
        std::fflush(stderr);
    }
    auto connection = std::make_shared<MemoryConnection>(path);
    connection->open(path);
    return connection;
}

} // namespace vesk::stdlib
