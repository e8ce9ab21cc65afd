#pragma once

// Runs an editor server on arbitrary bytes as its whole input stream and checks that what it
// wrote is whole framed messages.
#include "FramedOutput.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace fuzzcheck {

template <typename Server>
void feedServer(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    Server server;
    server.run(in, out);
    checkFramedOutput(out.str());
}

} // namespace fuzzcheck
