#include "stdlib/data/Database.h"

#include "stdlib/data/MemoryConnection.h"
#include "stdlib/data/SQLiteConnection.h"

namespace vesk::stdlib {

std::shared_ptr<DatabaseConnection> Database::open(const std::string& path, std::function<void()> reclaimDescriptors) {
    SQLiteAPI& api = SQLiteAPI::get();
    if (api.available) {
        auto connection = std::make_shared<SQLiteConnection>(api);
        connection->onDescriptorShortage(std::move(reclaimDescriptors));
        connection->open(path);
        return connection;
    }
    auto connection = std::make_shared<MemoryConnection>(path);
    connection->open(path);
    return connection;
}

} // namespace vesk::stdlib
