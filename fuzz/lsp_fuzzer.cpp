// Feeds arbitrary bytes to the language server as its input stream: the framing, the JSON
// reader and every handler must answer with whole framed messages, never crash or hang.
#include "EditorServerInput.h"
#include "editor/lsp/LspServer.h"

#include "stdlib/ModuleTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vesk::installStandardLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::feedServer<vesk::lsp::LspServer>(data, size);
    return 0;
}
