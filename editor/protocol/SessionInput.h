#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <istream>
#include <string>
#include <utility>

#include "editor/protocol/FrameReader.h"

namespace vesk::editor {

// The framed messages of one session's input, with a way to tell whether more has arrived
// without waiting for it.
class SessionInput {
public:
    explicit SessionInput(std::istream& in);

    // The next body, waiting for it; false once the framing has stopped (end of input, a bad
    // header, a short body).
    bool read(std::string& body);
    // Bytes have arrived that no read has taken yet, or the end of input shows; waits up to
    // `milliseconds` for them.
    bool arrived(int milliseconds = 0) const;
    bool ended() const { return finished; }
    // The descriptor that becomes readable when input arrives; -1 when there is none to wait for.
    int descriptor() const { return finished ? -1 : fd; }

private:
    std::istream& stream;
    FrameReader frames;
    int fd = -1;
    bool finished = false;
};

// A session's messages in arrival order, some of them read ahead: a server about to do long
// work reads the messages that have arrived meanwhile, to see whether they make that work
// needless. Each body is turned into what the server keeps of it as it is read.
template <typename Message> class MessageQueue {
public:
    // Read ahead stops while this many body bytes wait: a peer that sends more than editors do
    // waits in the pipe instead of in memory.
    static constexpr size_t MAX_READ_AHEAD_BYTES = size_t(64) << 20;

    MessageQueue(std::istream& in, std::function<Message(std::string&)> convert)
        : input(in), convert(std::move(convert)) {}

    // The next message: the first read ahead, else the next from the input (waiting for it).
    // False once there are no more.
    bool next(Message& message) {
        if (!pending.empty()) {
            message = std::move(pending.front().first);
            heldBytes -= pending.front().second;
            pending.pop_front();
            return true;
        }
        if (!input.read(body))
            return false;
        message = convert(body);
        return true;
    }

    // Reads every message that has begun to arrive, without waiting for one that has not: a
    // message begun is read whole, as editors send each one in one piece. When nothing has
    // arrived, waits up to `graceMilliseconds` for a message already on its way (an editor
    // takes a moment to write out the next of a burst). Returns how many were added at the
    // back of ahead().
    size_t readArrived(int graceMilliseconds = 0) {
        size_t added = 0;
        int wait = graceMilliseconds;
        while (heldBytes < MAX_READ_AHEAD_BYTES && input.arrived(wait) && input.read(body)) {
            wait = 0;
            heldBytes += body.size();
            pending.emplace_back(convert(body), body.size());
            ++added;
        }
        return added;
    }

    // The messages read ahead, oldest first.
    const std::deque<std::pair<Message, size_t>>& ahead() const { return pending; }
    // Nothing more will arrive: the messages read ahead are the last ones.
    bool ended() const { return input.ended(); }
    int descriptor() const { return input.descriptor(); }

private:
    SessionInput input;
    std::function<Message(std::string&)> convert;
    std::deque<std::pair<Message, size_t>> pending; // each with the size of its body
    size_t heldBytes = 0;
    std::string body;
};

} // namespace vesk::editor
