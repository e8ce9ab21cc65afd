#pragma once

#include "stdlib/data/Csv.h"

#include <memory>
#include <string>

namespace vesk::stdlib {

// Hands out the records of one CSV text one at a time, by the grammar of CSV::parse.
class CSVReader {
public:
    CSVReader(std::string text, char delimiter) : text(std::move(text)), delimiter(delimiter) {}

    // A reader over the file's whole content; over empty text when it cannot be read.
    static std::shared_ptr<CSVReader> fromFile(const std::string& path, char delimiter);

    bool hasNext() const { return !closed && position < text.size(); }
    // The next record; empty when closed, at the end, or when the rest holds no record.
    CsvRecord next();
    // The first record of the text, read once and cached; never moves the position.
    const CsvRecord& headers();
    // Every remaining non-empty record.
    CsvTable readAll();
    void close() { closed = true; }

private:
    std::string text;
    char delimiter;
    size_t position = 0;
    bool closed = false;
    CsvRecord headerRecord;
    bool headersRead = false;
};

} // namespace vesk::stdlib
