#pragma once

namespace vesk::editor {

// The read loop both editor servers run: each message that `next` gives (false once there are
// no more) goes to `handle` until `running` turns false (an exit request). A message whose
// handling throws (memory ran out even for the failure answer) is dropped and the session
// goes on.
template <typename Message, typename Next, typename Handle>
void serveEach(Next&& next, const bool& running, Handle&& handle) {
    Message message;
    while (running && next(message)) {
        try {
            handle(message);
        } catch (...) {
            // Even the failure answer could not be built; the next message may fare better.
        }
    }
}

} // namespace vesk::editor
