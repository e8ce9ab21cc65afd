#include "cli/CLI.h"

#include "editor/dap/DapServer.h"
#include "editor/lsp/LspServer.h"
#include "editor/protocol/PrivateStdio.h"

namespace vesk {

// Both servers speak over private copies of standard input and output: what the code they
// run prints goes to standard error and what it reads sees end of input.

int CLI::lspCommand() {
    editor::PrivateStdio stdio;
    lsp::LspServer server;
    server.run(stdio.in(), stdio.out());
    return 0;
}

int CLI::dapCommand() {
    editor::PrivateStdio stdio;
    dap::DapServer server;
    server.run(stdio.in(), stdio.out());
    return 0;
}

} // namespace vesk
