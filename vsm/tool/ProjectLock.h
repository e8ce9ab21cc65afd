#pragma once

#include <string>

namespace vsm {

// The exclusive lock of the project in the current folder, held by every
// command that changes it: an advisory lock (flock) on ".vsm-lock" beside
// vesk.toml. A second command waits for the first, saying so once on standard
// error; the kernel drops the lock of a process that dies, so a killed run
// never blocks the next. No lock is taken in a folder without vesk.toml.
class ProjectLock {
public:
    static constexpr const char* FILE_NAME = ".vsm-lock";

    // Waits for the lock; throws VsmException when the lock file cannot be
    // opened or locked. Once held, temporary files that an earlier run left
    // in the project are removed: only a run that died can have left them.
    ProjectLock();
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    int fd_ = -1;
};

// Removes what a killed write left in the project folder: the temporary files
// of vesk.toml, vesk.lock and package archives (".<name>.tmp-XXXXXX"). Only a
// holder of the project lock may call it.
void removeAbandonedProjectTemporaries();

}  // namespace vsm
