// Feeds arbitrary bytes to the language server as its input stream: the framing, the JSON
// reader and every handler must answer with whole framed messages, never crash or hang.
#include "FramedOutput.h"
#include "editor/lsp/LspServer.h"

#include "stdlib/ModuleTable.h"

#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vesk::installStandardLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    vesk::lsp::LspServer server;
    server.run(in, out);
    fuzzcheck::checkFramedOutput(out.str());
    return 0;
}
