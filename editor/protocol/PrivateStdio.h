#pragma once

#include <istream>
#include <ostream>

#include "editor/protocol/FdStreamBuf.h"

namespace vesk::editor {

// Moves the editor's protocol off the standard streams for as long as it lives. The
// standard input and output descriptors are duplicated for the protocol alone; then
// descriptor 1 is pointed at standard error and descriptor 0 at /dev/null. Whatever the
// checker, the formatter or an evaluated expression prints therefore lands on standard
// error, and whatever it reads sees end of input: neither can corrupt or swallow a message.
// Broken pipes are ignored, so a vanished editor ends the read loop instead of the process.
class PrivateStdio {
public:
    PrivateStdio();
    ~PrivateStdio();
    PrivateStdio(const PrivateStdio&) = delete;
    PrivateStdio& operator=(const PrivateStdio&) = delete;

    std::istream& in() { return inStream; }
    std::ostream& out() { return outStream; }

private:
    int protocolIn;
    int protocolOut;
    FdStreamBuf inBuf;
    FdStreamBuf outBuf;
    std::istream inStream;
    std::ostream outStream;
};

} // namespace vesk::editor
