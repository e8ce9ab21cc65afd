#pragma once

namespace vesk {

// Something the serving loop serves after the program's main part: an HTTP server opened by a
// script, for instance. The runtime knows nothing more of it.
class ServedEndpoint {
public:
    virtual ~ServedEndpoint() = default;
    // Still listening.
    virtual bool isOpen() const = 0;
    // Waits up to timeoutMs for one client and serves it; true when one was served.
    virtual bool serveNext(int timeoutMs) = 0;
    virtual void close() = 0;
};

} // namespace vesk
