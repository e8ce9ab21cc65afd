/*
 * Records what a folder holds and finds the first difference between two such records. A listing
 * starts in of(), which walks the tree and sorts by path, and hash() then fills in the digests. It
 * must do so before toText() when there are files, because fromText() refuses a file line without
 * a digest. The comparison steps through both listings together and so needs both in path order;
 * fromText() keeps the order of its lines and does not sort.
 */
#include "vsm/tool/FolderListing.h"

#include "vsm/tool/Sha256.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace fs = std::filesystem;

namespace vsm {

namespace {

// These words are both the first word of each line in the text form and part of the messages.
// Changing one here without changing fromText() would make written listings unreadable.
const char* kindWord(FolderListing::Kind kind) {
    switch (kind) {
        case FolderListing::Kind::File: return "file";
        case FolderListing::Kind::Folder: return "folder";
        case FolderListing::Kind::Other: return "other";
    }
    return "other";
}

// A name as one word of a line: bytes outside printable ASCII, spaces and "%" become %XX.
std::string escapeName(const std::string& name) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside HEX. A
        // space, 0x20, becomes "%20", and "%" itself becomes "%25", so unescaping is unambiguous.
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '%') out += std::string("%") + HEX[u >> 4] + HEX[u & 15];
        else out += c;
    }
    return out;
}

// Accepts only the upper-case digits that escapeName() writes, so "%2f" does not read.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescapeName(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Two digits must follow the "%": in "a%4", i is 1 and i + 2 equals the size 3, so the
        // word is refused.
        if (i + 2 >= word.size()) return std::nullopt;
        int high = hexDigit(word[i + 1]), low = hexDigit(word[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits together with the loop's own step, so "%41" adds one byte, 4 * 16 +
        // 1 = 65.
        i += 2;
    }
    return out;
}

bool isHexDigest(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string describe(const FolderListing::Item& item) {
    return item.kind == FolderListing::Kind::Folder ? item.path + "/" : item.path;
}

}  // namespace

std::optional<FolderListing> FolderListing::of(const fs::path& folder, const std::vector<std::string>& skip) {
    FolderListing listing;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        Item item;
        item.path = it->path().lexically_relative(folder).generic_string();
        // Only the item with exactly this path is left out. The walk still goes into a skipped
        // folder, so what lies below it is listed unless named in skip as well.
        if (std::find(skip.begin(), skip.end(), item.path) != skip.end()) continue;
        // Looks at the link itself, not its target, so a link to a folder keeps the default kind
        // Other.
        fs::file_status status = it->symlink_status(ec);
        if (ec) return std::nullopt;
        if (fs::is_directory(status)) item.kind = Kind::Folder;
        else if (fs::is_regular_file(status)) {
            item.kind = Kind::File;
            item.size = it->file_size(ec);
            if (ec) return std::nullopt;
        }
        listing.items_.push_back(std::move(item));
    }
    // A failed increment can end the loop before the check at its head runs. Without this one, a
    // partial listing would pass for a complete one.
    if (ec) return std::nullopt;
    // The order of a directory walk is unspecified, so sorting makes listings comparable. The
    // order is by bytes: "a-b" comes before "a/b".
    std::sort(listing.items_.begin(), listing.items_.end(),
              [](const Item& a, const Item& b) { return a.path < b.path; });
    return listing;
}

// The folder must be the one the listing was made of, since item paths are relative to it. On
// false, the items before the unreadable file already have their digests.
bool FolderListing::hash(const fs::path& folder) {
    for (Item& item : items_) {
        if (item.kind != Kind::File) continue;
        item.sha256 = Sha256::hashFile((folder / item.path).string());
        if (item.sha256.empty()) return false;
    }
    return true;
}

std::string FolderListing::toText() const {
    std::string text;
    for (const Item& item : items_) {
        text += kindWord(item.kind);
        if (item.kind == Kind::File) text += " " + std::to_string(item.size) + " " + item.sha256;
        text += " " + escapeName(item.path) + "\n";
    }
    return text;
}

std::optional<FolderListing> FolderListing::fromText(const std::string& text) {
    FolderListing listing;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, name;
        Item item;
        words >> kind;
        if (kind == "file") {
            std::string size;
            words >> size >> item.sha256;
            // The number must fill the whole word: "12x" stops early, and an empty or overflowing
            // size sets an error, so each is refused.
            auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), item.size);
            if (error != std::errc() || end != size.data() + size.size() || !isHexDigest(item.sha256))
                return std::nullopt;
            item.kind = Kind::File;
        } else if (kind == "folder") {
            item.kind = Kind::Folder;
        } else if (kind != "other") {
            return std::nullopt;
        }
        std::string rest;
        // Exactly one word must remain. Escaped names hold no spaces, so a second word means a
        // damaged line.
        if (!(words >> name) || (words >> rest)) return std::nullopt;
        std::optional<std::string> path = unescapeName(name);
        if (!path) return std::nullopt;
        item.path = std::move(*path);
        listing.items_.push_back(std::move(item));
    }
    return listing;
}

std::string FolderListing::differenceFrom(const FolderListing& actual) const {
    const std::vector<Item>& want = items_;
    const std::vector<Item>& have = actual.items_;
    size_t w = 0, h = 0;
    while (w < want.size() || h < have.size()) {
        // The smaller path at the two positions is the one the other side lacks. With a, c wanted
        // and a, b found, both step past a, then b sorts before c and is reported as added.
        if (h == have.size() || (w < want.size() && want[w].path < have[h].path))
            return describe(want[w]) + " is missing";
        if (w == want.size() || have[h].path < want[w].path) return describe(have[h]) + " was added";
        const Item& a = want[w++];
        const Item& b = have[h++];
        if (a.kind != b.kind)
            return a.path + " is " + (b.kind == Kind::Other ? "a link or special file" : std::string("a ") + kindWord(b.kind)) +
                   " instead of a " + kindWord(a.kind);
        // Sizes are compared for every kind, but stay 0 for folders and others, so only files can
        // differ here.
        if (a.size != b.size || (!a.sha256.empty() && !b.sha256.empty() && a.sha256 != b.sha256))
            return a.path + " was changed";
    }
    return "";
}

}  // namespace vsm
