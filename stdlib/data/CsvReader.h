#pragma once

#include "stdlib/data/Csv.h"

#include <memory>
#include <string>

namespace vesk::stdlib {

// Hands out the records of one CSV text one at a time, by the grammar of CSV::parse. A reader
// over a file takes the file's bytes as its records are asked for, so a FIFO or a device works
// as well as a regular file, and only the record being read is held in memory; a small
// regular file is read whole at once.
class CSVReader {
public:
    // A record of a file may not grow beyond this: an endless one (a device of zeros) stops here.
    static constexpr size_t MAX_RECORD_BYTES = size_t(64) << 20;

    CSVReader(std::string text, char delimiter) : text(std::move(text)), delimiter(delimiter) {}
    ~CSVReader() { releaseFile(); }
    CSVReader(const CSVReader&) = delete;
    CSVReader& operator=(const CSVReader&) = delete;

    // A reader over the file; over empty text when it cannot be opened (errno then says why).
    // A leading UTF-8 byte-order mark is not part of the records.
    static std::shared_ptr<CSVReader> fromFile(const std::string& path, char delimiter,
                                               size_t maxRecordBytes = MAX_RECORD_BYTES);

    bool isOpen() const { return opened; }
    // May read from the file to find out.
    bool hasNext();
    // The next record; empty when closed, at the end, or when the rest holds no record. Throws
    // FileRefused, and closes the reader, when a record of a file passes its limit.
    CsvRecord next();
    // The first record of the text, read once and cached; never moves the position.
    const CsvRecord& headers();
    // Every remaining non-empty record.
    CsvTable readAll();
    void close() {
        closed = true;
        releaseFile();
    }

private:
    // Appends more of the file to the text; false at its end (the file is then released).
    bool fill();
    void releaseFile();

    std::string text;
    char delimiter;
    size_t position = 0;
    bool closed = false;
    bool opened = true;
    CsvRecord headerRecord;
    bool headersRead = false;
    // The file being read, -1 when there is none or it has ended.
    int fd = -1;
    std::string path;
    size_t maxRecordBytes = MAX_RECORD_BYTES;
    // Bytes dropped from the front of the text as records were handed out.
    uint64_t dropped = 0;
    bool markChecked = true;
};

} // namespace vesk::stdlib
