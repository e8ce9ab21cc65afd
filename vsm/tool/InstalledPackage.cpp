#include "vsm/tool/InstalledPackage.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/Toml.h"

namespace fs = std::filesystem;

namespace vsm {

namespace {

std::string recordText(const std::string& name, const Version& version, const std::string& checksum) {
    return "name = " + quoteTomlString(name) + "\nversion = " + quoteTomlString(version.toString()) +
           "\nchecksum = " + quoteTomlString(checksum) + "\n";
}

bool isRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

}  // namespace

ArchiveEntry InstalledPackage::record(const std::string& name, const Version& version, const std::string& checksum) {
    std::string text = recordText(name, version, checksum);
    return ArchiveEntry{RECORD_FILE, std::vector<uint8_t>(text.begin(), text.end())};
}

bool InstalledPackage::holds(const fs::path& folder, const std::string& name, const Version& version,
                             const std::string& checksum) {
    if (!isRealFolder(folder)) return false;
    std::string text;
    return readWholeFile((folder / RECORD_FILE).string(), text, 4096) && text == recordText(name, version, checksum);
}

bool InstalledPackage::isInstalledByVsm(const fs::path& folder) {
    std::error_code ec;
    return isRealFolder(folder) && fs::symlink_status(folder / RECORD_FILE, ec).type() == fs::file_type::regular;
}

}  // namespace vsm
