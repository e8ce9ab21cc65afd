#include "editor/protocol/MessageLoop.h"

#include "editor/protocol/FrameReader.h"

namespace vesk::editor {

void serveMessages(std::istream& in, const bool& running, const std::function<void(const std::string&)>& handle) {
    FrameReader reader(in);
    serveMessages([&reader](std::string& body) { return reader.next(body); }, running, handle);
}

void serveMessages(const std::function<bool(std::string&)>& next, const bool& running,
                   const std::function<void(const std::string&)>& handle) {
    std::string body;
    while (running && next(body)) {
        try {
            handle(body);
        } catch (...) {
            // Even the failure answer could not be built; the next message may fare better.
        }
    }
}

} // namespace vesk::editor
