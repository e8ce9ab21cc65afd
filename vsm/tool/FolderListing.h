#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vsm {

// Everything below a folder, links not followed: each file with its size and
// SHA-256, each folder, and anything else (a link, a FIFO) by its kind. Two
// listings compare equal exactly when the folders hold the same things.
class FolderListing {
public:
    enum class Kind { File, Folder, Other };
    struct Item {
        std::string path;  // relative, "/" between names
        Kind kind = Kind::Other;
        uint64_t size = 0;
        std::string sha256;  // files only; empty until hashed
    };

    // The listing of `folder` in path order, leaving out the relative paths in
    // `skip`; without hashes. None when the folder cannot be walked.
    static std::optional<FolderListing> of(const std::filesystem::path& folder,
                                           const std::vector<std::string>& skip = {});
    // Hashes every file; false when one cannot be read.
    bool hash(const std::filesystem::path& folder);

    // One line per item; names are escaped so that any byte keeps to its line.
    std::string toText() const;
    // None when a line does not read.
    static std::optional<FolderListing> fromText(const std::string& text);

    // The first way in which `actual` differs from this listing ("src/a.vesk was
    // changed"), or empty when it holds the same. Hashes are compared only where
    // both listings have them.
    std::string differenceFrom(const FolderListing& actual) const;

    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

}  // namespace vsm
