// Feeds arbitrary bytes to the debug adapter as its input stream: the framing, the request
// dispatch, the simulated run and expression evaluation must answer with whole framed
// messages, never crash or hang. Evaluations get a short budget: an endless loop is an
// expected input, not a finding.
#include "EditorServerInput.h"
#include "editor/dap/DapServer.h"

#include "stdlib/ModuleTable.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vesk::installStandardLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::feedServer<vesk::dap::DapServer>(data, size, [](vesk::dap::DapServer& server) {
        server.evaluationBudget.seconds = 0.5;
        server.evaluationBudget.bytes = size_t(256) << 20;
    });
    return 0;
}
