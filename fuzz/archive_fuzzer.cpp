// Feeds arbitrary bytes to the .vsm archive reader and unpacker: nothing may
// crash, and nothing may be written outside the target folder.
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/PathSecurity.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path workFolder() {
    static fs::path folder = [] {
        char pattern[] = "/tmp/vsm-archive-fuzz-XXXXXX";
        return fs::path(mkdtemp(pattern));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::path folder = workFolder();
    fs::path archive = folder / "in.vsm";
    fs::path target = folder / "sandbox" / "out";
    std::error_code ec;
    fs::remove_all(folder / "sandbox", ec);
    fs::create_directories(folder / "sandbox", ec);
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<vsm::ArchiveEntry> entries;
    std::string error;
    if (vsm::PackageArchive::readEntries(archive, entries, &error)) {
        // What reads must also write back and read the same.
        if (entries.size() <= vsm::PackageArchive::MAX_ENTRIES &&
            vsm::PackageArchive::writeEntries(folder / "again.vsm", entries)) {
            std::vector<vsm::ArchiveEntry> again;
            if (!vsm::PackageArchive::readEntries(folder / "again.vsm", again) || again.size() != entries.size())
                std::abort();
        }
    }
    vsm::PackageArchive::extractArchive(archive, target, &error);
    // Only the target folder may have appeared in the sandbox.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "sandbox", ec))
        if (entry.path().filename() != "out") std::abort();
    return 0;
}
