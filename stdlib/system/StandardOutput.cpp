/*
 * Finds out whether standard output was written in full and turns a loss into a failing exit
 * status.
 */
#include "stdlib/system/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace vesk::stdlib {

std::optional<std::string> standardOutputFailure() {
    std::optional<std::string> failure;
    std::cout.flush();
    // A failed write keeps its bytes in the buffer, so flushing again names the reason.
    errno = 0;
    if (std::fflush(stdout) != 0) failure = std::strerror(errno);
    if (!failure && (std::ferror(stdout) || std::cout.bad())) failure = "";
    // Closing a duplicate brings out a late write error yet leaves descriptor 1 open; if dup
    // fails, this check is skipped.
    int copy = ::dup(STDOUT_FILENO);
    if (copy >= 0 && ::close(copy) != 0 && errno != EINTR && !failure) failure = std::strerror(errno);
    return failure;
}

int statusAfterOutput(int status) {
    std::optional<std::string> failure = standardOutputFailure();
    if (!failure) return status;
    std::cerr << "Error: could not write to standard output" << (failure->empty() ? "" : ": ") << *failure
              << std::endl;
    // Status 0 becomes 1, while a status of 3 stays 3.
    return status != 0 ? status : 1;
}

} // namespace vesk::stdlib
