/*
 * Finds the running program's folder through /proc and builds paths next to it.
 */
#include "cli/ExecutableFolder.h"

#include <climits>
#include <unistd.h>

namespace vesk {

std::optional<std::string> executableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating null, and a completely filled buffer may hold a cut-off path.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // "/opt/bin/vesk" gives "/opt/bin"; "/vesk" keeps its slash and gives "/".
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> besideExecutable(const std::string& relative)
{
    std::optional<std::string> folder = executableFolder();
    if (!folder)
        return std::nullopt;
    return *folder + (folder->back() == '/' ? "" : "/") + relative;
}

} // namespace vesk
