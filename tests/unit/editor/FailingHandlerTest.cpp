// A handler that throws must not end either server: the request still gets its one answer.
#include "editor/dap/DapServer.h"
#include "editor/lsp/LspServer.h"
#include "editor/protocol/FrameWriter.h"
#include "stdlib/text/Encoding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// Output whose first write fails with an exception (the stream rethrows it); later writes
// are kept. A handler that writes while it runs (an event, a notification) then throws.
class FailOnceBuf : public std::stringbuf {
protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (!failed) {
            failed = true;
            throw std::runtime_error("disk on fire");
        }
        return std::stringbuf::xsputn(data, count);
    }

private:
    bool failed = false;
};

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

} // namespace

TEST(FailingHandler, DebugAdapterAnswersWithAFailedResponseAndGoesOn) {
    std::istringstream in(frame(R"({"seq":1,"type":"request","command":"initialize"})") +
                          frame(R"({"seq":2,"type":"request","command":"threads"})"));
    FailOnceBuf buffer;
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    vesk::dap::DapServer server;
    server.run(in, out);
    EXPECT_EQ(buffer.str(),
              frame(R"({"seq":2,"type":"response","request_seq":1,"command":"initialize","success":false,"body":{},)"
                    R"("message":"'initialize' failed: disk on fire"})") +
                  frame(R"({"seq":3,"type":"response","request_seq":2,"command":"threads","success":true,)"
                        R"("body":{"threads":[{"id":1,"name":"main"}]}})"));
}

TEST(FailingHandler, LanguageServerGoesOnAfterAFailedNotification) {
    std::istringstream in(
        frame(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","text":"let a: int = 1"}}})") +
        frame(R"({"id":1,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"u"}}})"));
    FailOnceBuf buffer;
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    vesk::lsp::LspServer server;
    server.run(in, out);
    EXPECT_EQ(buffer.str(), frame(R"({"jsonrpc":"2.0","id":1,"result":[{"name":"a","kind":13,)"
                                  R"("range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},)"
                                  R"("selectionRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}]})"));
}
