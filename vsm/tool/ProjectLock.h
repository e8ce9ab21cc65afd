#pragma once

#include <string>

namespace vsm {

// The exclusive lock of the project in the current folder, held by every
// command that changes it: an advisory lock (flock) on ".vsm-lock" beside
// vesk.toml. A second command waits for the first, saying so once on standard
// error; the kernel drops the lock of a process that dies, so a killed run
// never blocks the next. The holder removes the file before it lets go, so
// the project keeps no trace of the lock; only a killed run leaves it, and the
// next one takes it over and removes it in turn. No lock is taken in a folder
// without vesk.toml.
class ProjectLock {
public:
    static constexpr const char* FILE_NAME = ".vsm-lock";

    // Waits for the lock; throws VsmException when the lock file cannot be
    // opened or locked. Once held, temporary files that an earlier run left
    // in the project are removed: only a run that died can have left them.
    ProjectLock();
    // Removes the lock file while the lock is still held, then lets go.
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    int fd_ = -1;
    std::string path_;  // absolute, so that the file removed is the one locked
};

// Removes what a killed write left in the project folder: the temporary files
// of vesk.toml, vesk.lock and package archives (".<name>.tmp-XXXXXX"). Only a
// holder of the project lock may call it.
void removeAbandonedProjectTemporaries();

}  // namespace vsm
