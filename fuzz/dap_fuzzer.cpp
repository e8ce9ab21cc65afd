// Feeds arbitrary bytes to the debug adapter as its input stream: the framing, the request
// dispatch, the simulated run and expression evaluation must answer with whole framed
// messages, never crash or hang.
#include "EditorServerInput.h"
#include "editor/dap/DapServer.h"

#include "stdlib/ModuleTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vesk::installStandardLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::feedServer<vesk::dap::DapServer>(data, size);
    return 0;
}
