/*
 * Writes a text record into a package folder and later checks the folder against it. Writing lists
 * and hashes what the folder holds at that moment, so it has to come after the last file is in
 * place. Checking rebuilds the opening lines for the wanted release, compares them byte for byte
 * with the record, and only then compares the recorded listing with a fresh one. Both sides build
 * those lines through the same helper, so changing its text makes existing records count as
 * another release.
 */
#include "vsm/tool/InstalledPackage.h"

#include "vsm/model/AtomicFile.h"
#include "vsm/model/Toml.h"
#include "vsm/tool/FolderListing.h"

#include <fstream>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// A record lists every file of a package; this is far above any real one.
constexpr uint64_t MAX_RECORD_BYTES = 64ull << 20;

// The lines naming the release; records of earlier versions of vsm hold only these.
std::string releaseLines(const std::string& name, const Version& version, const std::string& checksum) {
    return "name = " + quoteTomlString(name) + "\nversion = " + quoteTomlString(version.toString()) +
           "\nchecksum = " + quoteTomlString(checksum) + "\n";
}

const std::string LISTING_HEADER = "# What the archive unpacked here:\n";

// The status of the path itself is taken, so a link to a folder gives false, as does a path that
// is missing or cannot be examined.
bool isRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

}  // namespace

bool InstalledPackage::writeRecord(const fs::path& folder, const std::string& name, const Version& version,
                                   const std::string& checksum, std::string* error) {
    std::optional<FolderListing> listing = FolderListing::of(folder, {RECORD_FILE});
    if (!listing || !listing->hash(folder)) {
        if (error) *error = "Failed to read back the unpacked files in " + folder.string();
        return false;
    }
    std::ofstream out(folder / RECORD_FILE, std::ios::binary | std::ios::trunc);
    out << releaseLines(name, version, checksum) << LISTING_HEADER << listing->toText();
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // this late, such as on a full disk.
    out.close();
    if (!out) {
        if (error) *error = "Failed to write extracted file: " + (folder / RECORD_FILE).string();
        return false;
    }
    return true;
}

InstalledPackage::Finding InstalledPackage::check(const fs::path& folder, const std::string& name,
                                                  const Version& version, const std::string& checksum) {
    if (!isRealFolder(folder)) return {};
    std::string text;
    if (!readWholeFile((folder / RECORD_FILE).string(), text, MAX_RECORD_BYTES)) return {};
    const std::string release = releaseLines(name, version, checksum);
    if (text == release) return {State::Unlisted, ""};
    // A record shorter than this prefix simply compares unequal and ends as Other.
    if (text.compare(0, release.size() + LISTING_HEADER.size(), release + LISTING_HEADER) != 0) return {};
    std::optional<FolderListing> recorded = FolderListing::fromText(text.substr(release.size() + LISTING_HEADER.size()));
    if (!recorded) return {};

    // Names, kinds and sizes first: most changes show there without reading a file.
    std::optional<FolderListing> found = FolderListing::of(folder, {RECORD_FILE});
    if (!found) return {State::Changed, "it cannot be read"};
    std::string difference = recorded->differenceFrom(*found);
    // Files are read only when the cheap comparison found nothing; comparing again with the hashes
    // filled in shows an edit that kept the size.
    if (difference.empty() && !found->hash(folder)) return {State::Changed, "a file in it cannot be read"};
    if (difference.empty()) difference = recorded->differenceFrom(*found);
    if (!difference.empty()) return {State::Changed, difference};
    return {State::Current, ""};
}

// Only the record's presence counts: one naming another release, or with damaged text, still gives
// true.
bool InstalledPackage::isInstalledByVsm(const fs::path& folder) {
    std::error_code ec;
    return isRealFolder(folder) && fs::symlink_status(folder / RECORD_FILE, ec).type() == fs::file_type::regular;
}

}  // namespace vsm
