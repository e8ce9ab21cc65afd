#include "vsm/tool/ArchiveWriter.h"

#include "vsm/tool/Crc32.h"
#include "vsm/tool/PackageArchive.h"
#include "vsm/tool/Sha256.h"

#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ArchiveWriter, ACrcTakenInPiecesIsTheCrcOfTheWhole) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t cut : {size_t(0), size_t(1), size_t(20), text.size()})
        EXPECT_EQ(vsm::crc32(bytes + cut, text.size() - cut, vsm::crc32(bytes, cut)), 0x414FA339u) << cut;
}

// A file streamed from disk packs to the same bytes as the same data in memory, and a
// writer that writes nowhere (a dry run) reports the same size and checksum.
TEST(ArchiveWriter, StreamedFilesGiveTheArchiveOfTheirBytes) {
    TempFolder tmp;
    std::string big(3 * (1 << 20) + 17, '\0');  // more than one piece of the copy
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
    tmp.write("big.bin", big);
    tmp.write("empty", "");

    ASSERT_TRUE(vsm::PackageArchive::writeEntries(
        tmp / "memory.vsm", {{"src/big.bin", std::vector<uint8_t>(big.begin(), big.end())}, {"src/empty", {}}}));

    int fd = ::open((tmp / "streamed.vsm").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    vsm::ArchiveWriter streamed(fd), nowhere(-1);
    for (vsm::ArchiveWriter* writer : {&streamed, &nowhere}) {
        std::string error;
        EXPECT_TRUE(writer->addFile("src/big.bin", tmp / "big.bin", &error)) << error;
        EXPECT_TRUE(writer->addFile("src/empty", tmp / "empty", &error)) << error;
        EXPECT_TRUE(writer->finish(&error)) << error;
    }
    ::close(fd);
    std::string archive = readAll(tmp / "streamed.vsm");
    EXPECT_EQ(archive, readAll(tmp / "memory.vsm"));
    EXPECT_EQ(streamed.checksum(), "sha256:" + vsm::Sha256::hash(archive));
    EXPECT_EQ(nowhere.checksum(), streamed.checksum());
    EXPECT_EQ(nowhere.size(), archive.size());
}

// The format holds at most 4 GiB - 1 bytes. A file one byte over that, and a file of
// exactly that size (whose header no longer fits), are refused before they are read:
// both are sparse, so reading them would take minutes, refusing them takes nothing.
TEST(ArchiveWriter, FilesPastTheFormatsLimitAreRefusedUnread) {
    TempFolder tmp;
    const uint64_t limit = vsm::ArchiveWriter::MAX_OFFSET;
    struct Case {
        uint64_t size;
        std::string error;
    };
    const Case cases[] = {
        {limit + 1, "src/huge is 4294967296 bytes; a package archive holds files of at most 4294967295 bytes "
                    "(4 GiB), the limit of its format."},
        {limit, "Package archive would exceed 4 GiB, the limit of the archive format."},
    };
    for (const Case& c : cases) {
        tmp.write("huge", "");
        ASSERT_EQ(::truncate((tmp / "huge").c_str(), static_cast<off_t>(c.size)), 0);
        vsm::ArchiveWriter writer(-1);
        std::string error;
        EXPECT_FALSE(writer.addFile("src/huge", tmp / "huge", &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(writer.size(), 0u);
    }
}

// The size worked out before packing is the size the writer then writes, and a
// project is refused before reading exactly when that size passes the limit.
TEST(ArchiveWriter, ThePlannedSizeIsTheWrittenSizeAndDecidesTheLimit) {
    TempFolder tmp;
    tmp.write("a", "alpha");
    tmp.write("b", std::string(70000, 'b'));
    vsm::ArchiveWriter writer(-1);
    std::string error;
    ASSERT_TRUE(writer.addFile("vesk.toml", tmp / "a", &error)) << error;
    ASSERT_TRUE(writer.addFile("src/deep/b.bin", tmp / "b", &error)) << error;
    ASSERT_TRUE(writer.finish(&error)) << error;
    EXPECT_EQ(vsm::ArchiveWriter::archiveBytes({{"vesk.toml", 5}, {"src/deep/b.bin", 70000}}), writer.size());
    EXPECT_EQ(vsm::ArchiveWriter::archiveBytes({}), 22u);

    // Two files, each within the limit, whose archive reaches it exactly or passes it by one byte.
    const uint64_t limit = vsm::ArchiveWriter::MAX_OFFSET;
    const uint64_t overhead = vsm::ArchiveWriter::archiveBytes({{"src/a", 0}, {"src/b", 0}});
    const uint64_t first = limit / 2;
    EXPECT_TRUE(vsm::ArchiveWriter::fits({{"src/a", first}, {"src/b", limit - overhead - first}}, &error)) << error;
    EXPECT_FALSE(vsm::ArchiveWriter::fits({{"src/a", first}, {"src/b", limit - overhead - first + 1}}, &error));
    EXPECT_EQ(error, "Package archive would exceed 4 GiB, the limit of the archive format.");
    std::vector<vsm::ArchiveWriter::PlannedFile> many(vsm::ArchiveWriter::MAX_ENTRIES + 1, {"src/x", 1});
    EXPECT_FALSE(vsm::ArchiveWriter::fits(many, &error));
    EXPECT_EQ(error, "Too many files for one package archive: 65536 (at most 65535)");
}
