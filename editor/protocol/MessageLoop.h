#pragma once

#include <functional>
#include <istream>
#include <string>

namespace vesk::editor {

// The read loop both editor servers run: each framed message of `in` goes to `handle` until the
// framing stops or `running` turns false (an exit request). A message whose handling throws
// (memory ran out even for the failure answer) is dropped and the session goes on.
void serveMessages(std::istream& in, const bool& running, const std::function<void(const std::string&)>& handle);
// The same loop over the bodies that `next` gives (false once there are no more).
void serveMessages(const std::function<bool(std::string&)>& next, const bool& running,
                   const std::function<void(const std::string&)>& handle);

} // namespace vesk::editor
