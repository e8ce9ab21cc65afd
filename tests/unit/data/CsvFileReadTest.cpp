// Reading CSV from files that are not plain, finite, mark-free text: devices, FIFOs, files
// larger than the limit, a leading byte-order mark.
#include "stdlib/data/Csv.h"
#include "stdlib/data/CsvReader.h"
#include "stdlib/data/DataFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vesk::stdlib;

namespace {

std::string tempPath(const char* name) {
    return ::testing::TempDir() + "vesk_csvfile_" + std::to_string(getpid()) + name;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

const std::string MARK = "\xEF\xBB\xBF";

} // namespace

TEST(CsvFileRead, WholeFileReadsTakeOnlyRegularFilesWithinTheLimit) {
    std::string content;
    EXPECT_THROW(readWholeFile("/dev/zero", content), FileRefused);
    EXPECT_THROW(CSV::read("/dev/zero", ','), FileRefused);
    EXPECT_THROW(DataFrame::fromCSV("/dev/zero", ','), FileRefused);

    // A FIFO is refused at once, writer or not: it is never waited on.
    std::string fifo = tempPath("whole.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(readWholeFile(fifo, content), FileRefused);
    std::remove(fifo.c_str());

    std::string path = tempPath("limit.csv");
    writeFile(path, "a,b\n1,2\n");
    EXPECT_TRUE(readWholeFile(path, content, 8));
    EXPECT_EQ(content, "a,b\n1,2\n");
    try {
        readWholeFile(path, content, 7);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const FileRefused& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("limit of 7 bytes"), std::string::npos) << refusal.what();
    }
    // A sparse file past the default limit is refused from its size, before anything is read.
    ASSERT_EQ(truncate(path.c_str(), off_t(MAX_WHOLE_FILE_BYTES) + 1), 0);
    EXPECT_THROW(CSV::read(path, ','), FileRefused);
    std::remove(path.c_str());

    // Missing files and directories read as no data, as before.
    EXPECT_FALSE(readWholeFile("/nonexistent-dir/x.csv", content));
    EXPECT_TRUE(readWholeFile("/", content));
    EXPECT_TRUE(content.empty());
}

TEST(CsvFileRead, AReaderStreamsAFifoAndStopsAnEndlessRecord) {
    std::string fifo = tempPath("stream.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer sends records in pieces that split fields and line ends.
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        for (const char* piece : {"id,na", "me\r", "\n1,\"multi\nline\"\n2,", "x\n"}) {
            ASSERT_EQ(::write(fd, piece, strlen(piece)), ssize_t(strlen(piece)));
            usleep(2000);
        }
        ::close(fd);
    });
    auto reader = CSVReader::fromFile(fifo, ',');
    EXPECT_EQ(reader->headers(), (CsvRecord{"id", "name"}));
    EXPECT_EQ(reader->readAll(), (CsvTable{{"id", "name"}, {"1", "multi\nline"}, {"2", "x"}}));
    EXPECT_FALSE(reader->hasNext());
    writer.join();
    std::remove(fifo.c_str());

    auto zeros = CSVReader::fromFile("/dev/zero", ',', 1 << 20);
    EXPECT_TRUE(zeros->hasNext());
    EXPECT_THROW(zeros->next(), FileRefused);
    EXPECT_FALSE(zeros->hasNext());
}

TEST(CsvFileRead, AStreamedFileGivesWhatParsingTheWholeTextGives) {
    // Records and quoted fields that straddle the reader's chunks, and one record longer
    // than a chunk.
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += std::to_string(i) + ",\"q " + std::to_string(i) + "\r\n\"\"x\"\"\"," + std::string(size_t(i % 17), 'z') + "\n";
    text += "long," + std::string(700000, 'L') + "\nlast";
    std::string path = tempPath("stream.csv");
    writeFile(path, text);
    auto reader = CSVReader::fromFile(path, ',');
    CsvTable streamed = reader->readAll();
    EXPECT_EQ(streamed, CSV::parse(text, ','));
    EXPECT_EQ(reader->headers(), (CsvRecord{"0", "q 0\r\n\"x\"", ""}));
    std::remove(path.c_str());
}

TEST(CsvFileRead, AByteOrderMarkOpeningAFileIsNoData) {
    std::string path = tempPath("mark.csv");
    writeFile(path, MARK + "id,v\n1,2.5\n3,4\n");
    EXPECT_EQ(CSV::read(path, ','), (CsvTable{{"id", "v"}, {"1", "2.5"}, {"3", "4"}}));
    EXPECT_EQ(CSVReader::fromFile(path, ',')->headers(), (CsvRecord{"id", "v"}));
    DataFrame frame = DataFrame::fromCSV(path, ',');
    EXPECT_TRUE(frame.hasColumn("id"));
    EXPECT_EQ(frame.sum("id"), 4.0);

    // Only the opening one goes: a mark elsewhere, or in text that is not a file, is data.
    writeFile(path, "a\n" + MARK + "b\n");
    EXPECT_EQ(CSV::read(path, ','), (CsvTable{{"a"}, {MARK + "b"}}));
    EXPECT_EQ(CSV::parse(MARK + "a", ','), (CsvTable{{MARK + "a"}}));
    writeFile(path, MARK);
    EXPECT_TRUE(CSV::read(path, ',').empty());
    EXPECT_FALSE(CSVReader::fromFile(path, ',')->hasNext());
    std::remove(path.c_str());
}

TEST(CsvFileRead, OnlyAReaderPartWayThroughALargeFileHoldsADescriptor) {
    auto openDescriptors = [] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) count += entry.exists() ? 1 : 0;
        return count;
    };
    std::string small = tempPath("small.csv");
    std::string large = tempPath("large.csv");
    writeFile(small, "a,b\n1,2\n");
    writeFile(large, "a,b\n" + std::string(1 << 20, 'x') + "\n3,4\n");
    size_t before = openDescriptors();
    std::vector<std::shared_ptr<CSVReader>> kept;
    for (int i = 0; i < 50; ++i) kept.push_back(CSVReader::fromFile(small, ','));
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(kept.back()->readAll(), (CsvTable{{"a", "b"}, {"1", "2"}}));
    auto reader = CSVReader::fromFile(large, ',');
    EXPECT_EQ(reader->next(), (CsvRecord{"a", "b"}));
    EXPECT_EQ(openDescriptors(), before + 1);
    EXPECT_EQ(reader->readAll().size(), 2u);
    EXPECT_EQ(openDescriptors(), before);
    std::remove(small.c_str());
    std::remove(large.c_str());
}
