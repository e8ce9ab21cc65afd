/*
 * Lists a folder with FolderListing::of, adds hashes, and takes the listing through its text form
 * and back. The text has one line per item, with its kind, then size and digest for files, then
 * the path, so bytes that would break a line must be escaped. The last test gives fromText damaged
 * lines.
 */
#include "vsm/tool/FolderListing.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;
using vsm::FolderListing;

// Any byte a file name may hold survives the text form on its own line.
TEST(FolderListing, NamesOfAnyBytesReadBackAsWritten) {
    TempFolder tmp;
    // "%41" looks like an escape itself: if its percent sign were written as it is, it would read
    // back as "A".
    const std::string names[] = {"plain.vesk", "two words", "line\nfeed", "100%", "tab\there", "\xff\xfe bytes",
                                 "%41"};
    for (const std::string& name : names) tmp.write("pkg/src/" + name, name);
    fs::create_directories(tmp / "pkg/empty");
    fs::create_symlink("plain.vesk", tmp / "pkg/src/link");
    auto listing = FolderListing::of(tmp / "pkg");
    ASSERT_TRUE(listing);
    ASSERT_TRUE(listing->hash(tmp / "pkg"));
    std::string text = listing->toText();
    auto back = FolderListing::fromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toText(), text);
    EXPECT_EQ(back->items().size(), std::size(names) + 3);  // the files, two folders and the link
    EXPECT_EQ(back->differenceFrom(*listing), "");
    // Compares by position, so the order of the items must survive as well as their paths.
    for (size_t i = 0; i < back->items().size(); ++i) EXPECT_EQ(back->items()[i].path, listing->items()[i].path);
}

TEST(FolderListing, ALineThatDoesNotReadRefusesTheWhole) {
    const std::string digest(64, 'a');
    // A good text with one line of each kind, so that the refusals below cannot come from a reader
    // that refuses everything.
    EXPECT_TRUE(FolderListing::fromText("file 3 " + digest + " src/a\nfolder src\nother src/l\n"));
    // Each text spoils one thing: a size that is no number or is negative, a digest of 63
    // characters, a missing path, a blank that is not escaped, an unknown kind, or an escape that
    // is cut short or not hexadecimal.
    for (const std::string& bad : std::vector<std::string>{"file x " + digest + " a\n", "file 3 " + digest.substr(1) + " a\n",
                                   "file 3 " + digest + "\n", "folder a b\n", "thing a\n", "folder a%4\n",
                                   "folder a%zz\n", "file -1 " + digest + " a\n"})
        EXPECT_FALSE(FolderListing::fromText(bad)) << bad;
}
