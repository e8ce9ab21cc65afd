#pragma once

#include <optional>
#include <string>

namespace vesk::stdlib {

// Whether everything written to standard output reached it: flushes the C++ and the C streams
// and closes a duplicate of the descriptor (some file systems report a failed write only at a
// close). The reason when something was lost (a full disk, a closed pipe), else nothing; the
// reason is empty when the failed write's own reason is gone.
std::optional<std::string> standardOutputFailure();

// The exit status of a command that ends with `status`: when its output was lost, a message
// on standard error and a failed status (the status itself when it already failed).
int statusAfterOutput(int status);

} // namespace vesk::stdlib
