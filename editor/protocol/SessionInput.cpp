/*
 * Reads framed messages until the first failure, which is final, and looks for waiting input in
 * the stream's buffer first, then on the descriptor under it.
 */
#include "editor/protocol/SessionInput.h"

#include <cerrno>
#include <poll.h>

#include "editor/protocol/FdStreamBuf.h"

namespace vesk::editor {

SessionInput::SessionInput(std::istream& in) : stream(in), frames(in) {
    if (auto* descriptorBuffer = dynamic_cast<FdStreamBuf*>(in.rdbuf()))
        fd = descriptorBuffer->descriptor();
}

bool SessionInput::read(std::string& body) {
    if (finished)
        return false;
    if (frames.next(body))
        return true;
    finished = true;
    return false;
}

bool SessionInput::arrived(int milliseconds) const {
    if (finished || !stream.rdbuf())
        return false;
    // Bytes already in the buffer no longer show on the descriptor, so poll alone would miss them.
    if (stream.rdbuf()->in_avail() > 0)
        return true;
    if (fd < 0)
        return false;
    struct pollfd ready = {fd, POLLIN, 0};
    int polled;
    do
        polled = ::poll(&ready, 1, milliseconds);
    while (polled < 0 && errno == EINTR);
    // A hang-up or error sets revents too and counts as arrival.
    return polled > 0 && ready.revents != 0;
}

} // namespace vesk::editor
