#pragma once

// Runs an editor server on arbitrary bytes as its whole input stream and checks that what it
// wrote is whole framed messages.
#include "FramedOutput.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace fuzzcheck {

// `configure` sees the server before it runs.
template <typename Server, typename Configure>
void feedServer(const uint8_t* data, size_t size, Configure configure) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    Server server;
    configure(server);
    server.run(in, out);
    checkFramedOutput(out.str());
}

template <typename Server>
void feedServer(const uint8_t* data, size_t size) {
    feedServer<Server>(data, size, [](Server&) {});
}

} // namespace fuzzcheck
