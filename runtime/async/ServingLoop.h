#pragma once

#include "runtime/async/ServedEndpoint.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vesk {

// Set by the SIGINT and SIGTERM handlers that the serving loop installs; cleared when the loop
// starts.
extern std::atomic<bool> g_serverInterrupted;

// The endpoints registered by a program, served one client at a time after the program's main
// part until SIGINT or SIGTERM, a recorded error, or until none is open any more.
class ServingLoop {
public:
    // Registers an endpoint once; null is ignored.
    void add(std::shared_ptr<ServedEndpoint> endpoint);
    bool empty() const { return endpoints.empty(); }

    // Serves until interrupted (closing every open endpoint), until `errorRecorded` says so
    // (likewise), or until no endpoint is open. `pause` runs when a pass served nobody (other
    // script threads may run then). Returns at once when nothing is registered.
    void run(const std::function<bool()>& errorRecorded, const std::function<void()>& pause);

private:
    void closeAll();

    std::vector<std::shared_ptr<ServedEndpoint>> endpoints;
};

} // namespace vesk
