/*
 * Takes over descriptors 0 and 1 on construction and puts them back on destruction. A saved
 * descriptor equal to the standard one means the copy failed; both ends test for that and leave
 * the stream alone.
 */
#include "editor/protocol/PrivateStdio.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace vesk::editor {

namespace {

// A close-on-exec copy of `fd` above the standard three; `fd` itself when it cannot be copied.
int duplicate(int fd) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return copy >= 0 ? copy : fd;
}

int claimInput() {
    // Text buffered so far belongs to the original output, so it must go out before claimOutput
    // repoints descriptor 1; protocolIn is declared first, so this runs first.
    std::fflush(stdout);
    std::cout.flush();
    int protocol = duplicate(STDIN_FILENO);
    if (protocol != STDIN_FILENO) {
        int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    return protocol;
}

int claimOutput() {
    int protocol = duplicate(STDOUT_FILENO);
    if (protocol != STDOUT_FILENO)
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return protocol;
}

} // namespace

PrivateStdio::PrivateStdio()
    : protocolIn(claimInput()), protocolOut(claimOutput()), inBuf(protocolIn), outBuf(protocolOut),
      inStream(&inBuf), outStream(&outBuf) {
    std::signal(SIGPIPE, SIG_IGN);
}

PrivateStdio::~PrivateStdio() {
    outStream.flush();
    // Prints still buffered must leave while descriptor 1 is standard error; after the dup2 below
    // they would mix with the protocol.
    std::fflush(stdout);
    std::cout.flush();
    if (protocolIn != STDIN_FILENO) {
        ::dup2(protocolIn, STDIN_FILENO);
        ::close(protocolIn);
    }
    if (protocolOut != STDOUT_FILENO) {
        ::dup2(protocolOut, STDOUT_FILENO);
        ::close(protocolOut);
    }
}

} // namespace vesk::editor
